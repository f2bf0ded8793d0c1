// The building save file's reader: takes only what the writer's form can hold and
// checks every count, number and class before a single record is made, so a damaged
// file builds nothing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>

#include "building/BaseEdSaveData.h"
#include "building/EdSaveStream.h"
#include "building/EdSaveStreamFormat.h"

namespace Edifex::Core::Saving {

using namespace SaveFormat;

namespace {

// Thrown for any damage found while reading and caught only in EdSaveStream::Read, so the checks
// in between need no error returns.
struct Corrupt : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the bytes front to back. Each read first makes sure its bytes are there, so pos_ never
// passes the end and left() can't wrap below zero.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t left() const { return bytes_.size() - pos_; }
    size_t pos() const { return pos_; }

    // Reports the present position, which lies after whatever was just read. StreamReader::Fail
    // takes a position instead, to point at the start of a record.
    [[noreturn]] void Fail(const std::string& what) const {
        throw Corrupt("at byte " + std::to_string(pos_) + ": " + what);
    }
    void Need(size_t n, const char* what) const {
        if (left() < n) Fail(std::string("the file ends inside ") + what);
    }
    uint8_t U8(const char* what) {
        Need(1, what);
        return bytes_[pos_++];
    }
    // Puts the number together from its lowest byte up, whatever the machine's own byte order: 01
    // 02 00 00 is 1 + 2 * 256 = 513. Working unsigned keeps the shift into the top bit well
    // defined.
    int32_t I32(const char* what) {
        Need(4, what);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    float F32(const char* what) { return std::bit_cast<float>(static_cast<uint32_t>(I32(what))); }
    /// A length-prefixed text: 7 bits of length a byte, at most 5 bytes, at most 2^31 - 1.
    std::string Text(const char* what) {
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = U8(what);
            // The fifth byte supplies bits 28 to 30, so it can be at most 7. The same test refuses
            // a continuation bit there, which ends the loop by the fifth byte at the latest.
            if (i == 4 && b > 0x07) Fail(std::string("the length of ") + what + " is too large");
            // The low groups come first: the bytes AC 02 give 44 + (2 << 7) = 300.
            length |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Checked before the string is made, so a damaged length can't ask for more memory than
        // the file has bytes.
        if (length > left())
            Fail(std::string("the length of ") + what + " (" + std::to_string(length) +
                 ") is beyond the end of the file");
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return s;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

/// A member value as read: a number, null, or the number of the object it refers to.
struct Value {
    // Null is the default, which lets Reference return an untouched Value for a null record.
    enum Kind { Null, Ref, Int, Float } kind = Null;
    int32_t ref = 0;
    int32_t i = 0;
    float f = 0;
};

// An object as it stands in the file, with its references still unresolved numbers. `uses` counts
// the places that refer to it and is filled in by Use during Build; `at` is where its record
// starts, for error messages.
struct Obj {
    enum Kind { Text, Instance, Array } kind = Instance;
    ClassKind cls = kClassCount;
    std::vector<Value> values;
    // Arrays: the element class, the length and the non-null elements (index, object).
    std::string elementClass;
    int32_t length = 0;
    std::vector<std::pair<int32_t, int32_t>> elements;
    int uses = 0;
    size_t at = 0;
};

// Works in two passes. Read takes the records one after another into objects_, checking each on
// its own; Build then follows the references from the root. They can't be followed sooner, because
// a member may name an object whose record comes later in the file. One reader serves one Read,
// since its position and tables are not reset.
class StreamReader {
public:
    explicit StreamReader(std::span<const uint8_t> bytes) : in_(bytes) {}

    std::vector<std::shared_ptr<BaseEdSaveData>> Read() {
        Header();
        // Leaves only at the end record or by a throw: a file cut short fails in U8, and an
        // unknown kind stops the reading because its length can't be known.
        for (;;) {
            const size_t at = in_.pos();
            const uint8_t kind = in_.U8("a record");
            if (kind == MessageEnd) break;
            switch (kind) {
                case BinaryLibrary:
                    Library();
                    break;
                case ClassWithMembersAndTypes:
                    ClassRecord(false, at);
                    break;
                case SystemClassWithMembersAndTypes:
                    ClassRecord(true, at);
                    break;
                case ClassWithId:
                    ClassById(at);
                    break;
                case BinaryArray:
                    ArrayRecord(at);
                    break;
                default:
                    Fail(at, "record kind " + std::to_string(kind) +
                                 " has no place in a building save file");
            }
        }
        if (in_.left() != 0) in_.Fail("bytes follow the end of the stream");
        return Build();
    }

private:
    Cursor in_;
    int32_t rootId_ = 0;
    // Only the presence of a number counts; the bool carries nothing.
    std::map<int32_t, bool> libraries_;
    std::map<int32_t, Obj> objects_;
    // Object number of a class record → the class it declared.
    std::map<int32_t, ClassKind> metadata_;

    [[noreturn]] void Fail(size_t at, const std::string& what) const {
        throw Corrupt("at byte " + std::to_string(at) + ": " + what);
    }

    void Header() {
        if (in_.U8("the header") != SerializedStreamHeader) in_.Fail("the stream has no header");
        rootId_ = in_.I32("the header");
        const int32_t headerId = in_.I32("the header");
        const int32_t major = in_.I32("the header");
        const int32_t minor = in_.I32("the header");
        if (rootId_ <= 0 || headerId != kHeaderId || major != kMajorVersion ||
            minor != kMinorVersion)
            in_.Fail("the header is not one of a version 1.0 stream");
    }

    // Claims an object number for one record. The reference stays valid while more objects are
    // added, because a std::map does not move its entries; Values relies on this when a text
    // inside an instance becomes an object of its own.
    Obj& NewObject(int32_t id, size_t at) {
        if (id <= 0) Fail(at, "object number " + std::to_string(id) + " is not positive");
        auto [it, added] = objects_.try_emplace(id);
        if (!added) Fail(at, "object number " + std::to_string(id) + " is used twice");
        it->second.at = at;
        return it->second;
    }

    void Library() {
        const size_t at = in_.pos();
        const int32_t id = in_.I32("a library record");
        const std::string name = in_.Text("a library name");
        if (name != EdSaveStream::LibraryName) Fail(at, "unknown library \"" + name + "\"");
        if (!libraries_.emplace(id, true).second)
            Fail(at, "library number " + std::to_string(id) + " is used twice");
    }

    // Reads a library number and requires a library record earlier in the stream. The name needs
    // no check here, since Library accepts just the one.
    void GameLibrary(const char* what) {
        const size_t at = in_.pos();
        const int32_t id = in_.I32(what);
        if (!libraries_.count(id))
            Fail(at, std::string(what) + " names library " + std::to_string(id) +
                         ", which was not declared before");
    }

    void ClassRecord(bool system, size_t at) {
        const int32_t id = in_.I32("a class record");
        const std::string name = in_.Text("a class name");
        ClassKind kind = kClassCount;
        for (int k = 0; k < kClassCount; ++k) {
            // Both the name and the system flag must match, so a game class in a system record, or
            // the list in a game record, is refused.
            if (Classes()[k].name == name && Classes()[k].system == system)
                kind = static_cast<ClassKind>(k);
        }
        if (kind == kClassCount) Fail(at, "class \"" + name + "\" has no place in the file");
        const ClassSchema& c = Classes()[kind];

        const int32_t count = in_.I32("a member count");
        // Each member takes at least one byte, so a count above the bytes left can't be true. The
        // comparison with the class's own members follows.
        if (count < 0 || static_cast<size_t>(count) > in_.left())
            in_.Fail("member count " + std::to_string(count) + " is beyond the end of the file");
        if (static_cast<size_t>(count) != c.members.size())
            in_.Fail(name + " has " + std::to_string(count) + " members, not " +
                     std::to_string(c.members.size()));
        // The format stores the members by column: all names, then all kinds, then the extra
        // details of the kinds that have them. The three loops must keep that order, and a String
        // member has no details to read.
        for (const MemberSchema& m : c.members) {
            if (in_.Text("a member name") != m.name)
                in_.Fail(name + " does not have the members it should, in order");
        }
        for (const MemberSchema& m : c.members) {
            if (in_.U8("a member kind") != m.type)
                in_.Fail("member " + m.name + " of " + name + " is of the wrong kind");
        }
        for (const MemberSchema& m : c.members) {
            if (m.type == Primitive && in_.U8("a member kind") != m.primitive)
                in_.Fail("member " + m.name + " of " + name + " is of the wrong number type");
            if (m.type == SystemClass && in_.Text("a member class") != m.className)
                in_.Fail("member " + m.name + " of " + name + " is of the wrong class");
            if (m.type == Class) {
                if (in_.Text("a member class") != m.className)
                    in_.Fail("member " + m.name + " of " + name + " is of the wrong class");
                GameLibrary("a member class");
            }
        }
        if (!system) GameLibrary("a class record");
        // Remembers the class under this object's number, so that a later ClassWithId record can
        // name it and leave out the member descriptions.
        metadata_[id] = kind;
        Values(NewObject(id, at), kind);
    }

    // An instance of a class already described: after the two numbers come the values at once.
    // Building records after the first can take this short form.
    void ClassById(size_t at) {
        const int32_t id = in_.I32("a class record");
        const int32_t metadataId = in_.I32("a class record");
        const auto it = metadata_.find(metadataId);
        if (it == metadata_.end())
            Fail(at, "object " + std::to_string(id) + " names class record " +
                         std::to_string(metadataId) + ", which was not declared before");
        Values(NewObject(id, at), it->second);
    }

    // Reads the values in the order of the class's members and stores one for each. Build depends
    // on those positions: in a building, values[0] is the position and values[2] the health.
    void Values(Obj& obj, ClassKind kind) {
        obj.kind = Obj::Instance;
        obj.cls = kind;
        for (const MemberSchema& m : Classes()[kind].members) {
            Value v;
            if (m.type == Primitive && m.primitive == Int32) {
                v.kind = Value::Int;
                v.i = in_.I32("a member value");
            } else if (m.type == Primitive) {
                v.kind = Value::Float;
                v.f = in_.F32("a member value");
                // Infinity and NaN are refused here, so no position or rotation can carry them
                // into a record.
                if (!std::isfinite(v.f)) in_.Fail("member " + m.name + " is not a finite number");
            } else {
                v = Reference(m.type == String);
            }
            obj.values.push_back(v);
        }
    }

    /// A member that holds an object: a reference, null, or (for text) the text itself.
    Value Reference(bool text) {
        const size_t at = in_.pos();
        const uint8_t kind = in_.U8("a member value");
        Value v;
        if (kind == ObjectNull) return v;
        if (kind == MemberReference) {
            v.kind = Value::Ref;
            v.ref = in_.I32("a reference");
            return v;
        }
        // Only members of text kind may hold their object in place. It takes an object number like
        // a separate record, so later members can refer back to it.
        if (text && kind == BinaryObjectString) {
            v.kind = Value::Ref;
            v.ref = in_.I32("a text record");
            NewObject(v.ref, at).kind = Obj::Text;
            // Reads past the text to reach the next member; only its number and kind are kept.
            in_.Text("a text");
            return v;
        }
        Fail(at, "record kind " + std::to_string(kind) + " can't stand for a member here");
    }

    void ArrayRecord(size_t at) {
        const int32_t id = in_.I32("an array record");
        if (in_.U8("an array record") != kSingleArray) Fail(at, "an array is not one-dimensional");
        if (in_.I32("an array record") != 1) Fail(at, "an array is not of rank 1");
        const int32_t length = in_.I32("an array length");
        if (length < 0) Fail(at, "array length " + std::to_string(length) + " is negative");
        if (in_.U8("an array record") != Class) Fail(at, "an array is not one of records");
        const std::string element = in_.Text("an array's class");
        // The base class is the element of the root array and the building class that of a list's
        // items. Use later checks that each array stands in its right place.
        if (element != BaseClassName() && element != BuildingClassName())
            Fail(at, "an array of \"" + element + "\" has no place in the file");
        GameLibrary("an array's class");

        Obj& obj = NewObject(id, at);
        obj.kind = Obj::Array;
        obj.elementClass = element;
        // The length bounds the slots but reserves nothing. Storage grows with the references
        // actually read, so a huge length in a small file costs no memory.
        obj.length = length;
        // Counts slots, not entries. With length 4, one reference and then a run of 3 nulls,
        // elements holds just slot 0 and the index ends at 4.
        int64_t index = 0;
        while (index < length) {
            const size_t elementAt = in_.pos();
            const uint8_t kind = in_.U8("an array element");
            int64_t nulls = 0;
            if (kind == MemberReference) {
                obj.elements.emplace_back(static_cast<int32_t>(index), in_.I32("a reference"));
                ++index;
                continue;
            }
            if (kind == ObjectNull)
                nulls = 1;
            else if (kind == ObjectNullMultiple256)
                nulls = in_.U8("a null count");
            else if (kind == ObjectNullMultiple)
                nulls = in_.I32("a null count");
            else
                Fail(elementAt,
                     "record kind " + std::to_string(kind) + " can't stand for an array element");
            // A count below 1 would not move the index forward, and one above the free slots would
            // run past the array's end.
            if (nulls < 1 || nulls > length - index)
                Fail(elementAt, "null count " + std::to_string(nulls) + " doesn't fit the array");
            index += nulls;
        }
    }

    /// The object a reference names, which must be of the class expected there and not
    /// used anywhere else.
    Obj& Use(const Value& v, Obj::Kind kind, ClassKind cls, const std::string& element,
             const char* what) {
        // Errors from here on give no reading position, because the whole stream has been read;
        // where an object is known, its own start is named instead.
        if (v.kind != Value::Ref) throw Corrupt(std::string(what) + " is missing");
        const auto it = objects_.find(v.ref);
        if (it == objects_.end())
            throw Corrupt(std::string(what) + " refers to object " + std::to_string(v.ref) +
                          ", which the file does not hold");
        Obj& obj = it->second;
        // The class is compared just for instances and the element class just for arrays, so
        // callers pass kClassCount or an empty text where these don't apply.
        const bool fits = obj.kind == kind && (kind != Obj::Instance || obj.cls == cls) &&
                          (kind != Obj::Array || obj.elementClass == element);
        if (!fits)
            throw Corrupt(std::string(what) + " refers to object " + std::to_string(v.ref) +
                          " (at byte " + std::to_string(obj.at) + "), which is of the wrong kind");
        // A second use would let two owners share one object, such as two buildings with one
        // position. Texts are exempt, and their count still shows that they are used.
        if (++obj.uses > 1 && kind != Obj::Text)
            throw Corrupt("object " + std::to_string(v.ref) + " (at byte " +
                          std::to_string(obj.at) + ") is used more than once");
        return obj;
    }

    // True when slots 0 to count - 1 are all filled and nothing follows them. Slots are stored in
    // rising order, so the number of entries and the last slot settle it: slots 0, 1, 3 with a
    // count of 3 fail because 3 is not 2.
    static bool Dense(const Obj& array, int64_t count) {
        return static_cast<int64_t>(array.elements.size()) == count &&
               (count == 0 || array.elements.back().first == count - 1);
    }

    // Walks from the root array through groups, lists, items and buildings, passing every
    // reference through Use. A throw on the way drops the records made so far, so the caller gets
    // all of them or none.
    std::vector<std::shared_ptr<BaseEdSaveData>> Build() {
        Value rootRef;
        rootRef.kind = Value::Ref;
        rootRef.ref = rootId_;
        Obj& root = Use(rootRef, Obj::Array, kClassCount, BaseClassName(), "the root array");
        // The root must be full, as each of its entries becomes one record; the items array of a
        // list may have spare slots.
        if (!Dense(root, root.length)) throw Corrupt("the root array has empty entries");

        std::vector<std::shared_ptr<BaseEdSaveData>> records;
        for (const auto& [index, id] : root.elements) {
            Value groupRef;
            groupRef.kind = Value::Ref;
            groupRef.ref = id;
            Obj& group = Use(groupRef, Obj::Instance, Group, {}, "a group record");
            // A group may have no GUID, but one that is present must be a text. Going through Use
            // also counts it, or the check for unused objects would refuse the file.
            if (group.values[1].kind != Value::Null)
                Use(group.values[1], Obj::Text, kClassCount, {}, "a group's GUID");
            Obj& list = Use(group.values[0], Obj::Instance, List, {}, "a group's building list");
            Obj& items =
                Use(list.values[0], Obj::Array, kClassCount, BuildingClassName(), "a list's items");
            const int32_t size = list.values[1].i;
            // The array may be longer than the list, which grows in steps: 5 buildings can sit in
            // an array of 8, with slots 0 to 4 filled and 5 to 7 null. Dense then requires exactly
            // that filling.
            if (size < 0 || size > items.length)
                throw Corrupt("a building list of " + std::to_string(size) + " in an array of " +
                              std::to_string(items.length));
            if (!Dense(items, size))
                throw Corrupt("a building list's entries don't match its count of " +
                              std::to_string(size));

            auto record = std::make_shared<BuildingGroupSaveData>();
            record->buildingsData.reserve(items.elements.size());
            for (const auto& [slot, buildingId] : items.elements) {
                Value buildingRef;
                buildingRef.kind = Value::Ref;
                buildingRef.ref = buildingId;
                Obj& b = Use(buildingRef, Obj::Instance, Building, {}, "a building record");
                const Obj& pos =
                    Use(b.values[0], Obj::Instance, Vector, {}, "a building's position");
                const Obj& rot =
                    Use(b.values[1], Obj::Instance, Quaternion, {}, "a building's rotation");
                // The indexes follow the member order in Classes(), so a change to that order must
                // be made here too.
                BuildingSaveData d;
                d.pos.x = pos.values[0].f;
                d.pos.y = pos.values[1].f;
                d.pos.z = pos.values[2].f;
                d.rot.x = rot.values[0].f;
                d.rot.y = rot.values[1].f;
                d.rot.z = rot.values[2].f;
                d.rot.w = rot.values[3].f;
                d.health = b.values[2].i;
                d.prefabID = b.values[3].i;
                d.uniqueID = b.values[4].i;
                d.placedOnUID = b.values[5].i;
                record->buildingsData.push_back(d);
            }
            records.push_back(std::move(record));
        }
        // Runs last, when every use has been counted. An object still at 0 can't be reached from
        // the root, so the file holds something that would otherwise be lost without notice.
        for (const auto& [id, obj] : objects_) {
            if (obj.uses == 0)
                throw Corrupt("object " + std::to_string(id) + " (at byte " +
                              std::to_string(obj.at) + ") belongs to no record");
        }
        return records;
    }
};

}  // namespace

// Turns a Corrupt into an empty result with its message in `error`; other exceptions, such as a
// failed allocation, pass through. On success `error` is left as it was, so the result and not the
// text tells whether the read worked. A file with an empty root array gives an empty vector, which
// differs from no result.
std::optional<std::vector<std::shared_ptr<BaseEdSaveData>>> EdSaveStream::Read(
    std::span<const uint8_t> bytes, std::string& error) {
    try {
        return StreamReader(bytes).Read();
    } catch (const Corrupt& e) {
        error = e.what();
        return std::nullopt;
    }
}

}  // namespace Edifex::Core::Saving
