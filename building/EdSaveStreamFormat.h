#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the building save file's writer and reader agree on: the record kinds of the
// binary format that the file uses, and the classes it holds with their members.
namespace Edifex::Core::Saving::SaveFormat {

// Record kinds (the format's record type numbers).
enum Record : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
};

// Member kinds and the primitive kinds used.
enum BinaryType : uint8_t { Primitive = 0, String = 1, SystemClass = 3, Class = 4 };
enum PrimitiveType : uint8_t { Int32 = 8, Single = 11 };
// Array shapes: only single-dimension arrays are written.
constexpr uint8_t kSingleArray = 0;

constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;

/// The classes of the file, as numbered in ClassSchema().
enum ClassKind { Group, List, Building, Vector, Quaternion, kClassCount };

struct MemberSchema {
    MemberSchema(std::string memberName, BinaryType memberType, PrimitiveType number = Int32,
                 std::string memberClass = {})
        : name(std::move(memberName)),
          type(memberType),
          primitive(number),
          className(std::move(memberClass)) {}

    std::string name;
    BinaryType type;
    /// The primitive kind (Primitive members).
    PrimitiveType primitive = Int32;
    /// The class named (Class and SystemClass members).
    std::string className;
};

struct ClassSchema {
    std::string name;
    /// Of the serializer's own library (no library record).
    bool system = false;
    std::vector<MemberSchema> members;
};

const std::string& BaseClassName();
const std::string& BuildingClassName();
/// The five classes, by ClassKind.
const std::vector<ClassSchema>& Classes();
/// The list's capacity for `count` elements: 0, else 4 doubled until it holds them.
int64_t ListCapacity(int64_t count);

}  // namespace Edifex::Core::Saving::SaveFormat
