/*
 * Builds the tables of class names and members against which a building save file is checked. Each
 * table is made on first use and then shared for the program's life. A class name written into
 * another class's member comes from the same helper or constant, so the two can't drift apart.
 */
#include "building/EdSaveStreamFormat.h"

#include "building/EdSaveStream.h"

namespace Edifex::Core::Saving::SaveFormat {

namespace {
std::string Named(const char* name) {
    return std::string(EdSaveStream::Namespace) + name;
}
}  // namespace

const std::string& BaseClassName() {
    static const std::string name = Named("BaseEdSaveData");
    return name;
}

const std::string& BuildingClassName() {
    static const std::string name = Named("BuildingSaveData");
    return name;
}

const std::vector<ClassSchema>& Classes() {
    static const std::vector<ClassSchema> classes = [] {
        // The list's name carries its element class with that class's library, as .NET spells a
        // generic type.
        const std::string list = "System.Collections.Generic.List`1[[" + BuildingClassName() +
                                 ", " + EdSaveStream::LibraryName + "]]";
        std::vector<ClassSchema> c(kClassCount);
        // Slots are filled by ClassKind, and the reader picks values by member position, so
        // reordering members here changes what its indexes mean. The Int32 given for class members
        // is only a filler before the class name.
        c[Group] = {Named("BuildingGroupSaveData"),
                    false,
                    {{"buildingsData", SystemClass, Int32, list}, {"GUID", String}}};
        c[List] = {list,
                   true,
                   {{"_items", Class, Int32, BuildingClassName() + "[]"},
                    {"_size", Primitive, Int32},
                    {"_version", Primitive, Int32}}};
        c[Building] = {BuildingClassName(),
                       false,
                       {{"pos", Class, Int32, Named("SerializeableVector3")},
                        {"rot", Class, Int32, Named("SerializeableQuaternion")},
                        {"health", Primitive, Int32},
                        {"prefabID", Primitive, Int32},
                        {"uniqueID", Primitive, Int32},
                        {"placedOnUID", Primitive, Int32}}};
        c[Vector] = {
            Named("SerializeableVector3"),
            false,
            {{"x", Primitive, Single}, {"y", Primitive, Single}, {"z", Primitive, Single}}};
        c[Quaternion] = {Named("SerializeableQuaternion"),
                         false,
                         {{"x", Primitive, Single},
                          {"y", Primitive, Single},
                          {"z", Primitive, Single},
                          {"w", Primitive, Single}}};
        return c;
    }();
    return classes;
}

// A count of 5 gives 4, then 8. The 64-bit type lets the doubling pass the largest 32-bit count
// without overflow.
int64_t ListCapacity(int64_t count) {
    if (count <= 0) return 0;
    int64_t capacity = 4;
    while (capacity < count)
        capacity *= 2;
    return capacity;
}

}  // namespace Edifex::Core::Saving::SaveFormat
