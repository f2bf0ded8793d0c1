// The building save file's writer: the canonical form described in EdSaveStream.h.
#include <bit>
#include <deque>

#include "building/BaseEdSaveData.h"
#include "building/EdSaveStream.h"
#include "building/EdSaveStreamFormat.h"
#include "engine/base/Debug.h"

namespace Edifex::Core::Saving {

using namespace SaveFormat;

namespace {

// Appends raw values to one growing buffer and knows nothing of objects or their numbers.
// StreamWriter decides which record each value belongs to.
class Writer {
public:
    std::vector<uint8_t> bytes;

    void U8(uint8_t v) { bytes.push_back(v); }
    void I32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        // Shifting puts the low byte first whatever the host's own byte order, so 258 becomes the
        // bytes 2, 1, 0, 0.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(u >> shift));
    }
    // The bit pattern is passed on unchanged, so negative zero and NaN payloads survive.
    void F32(float v) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(v))); }
    /// Length (7 bits a byte, low bits first) and the UTF-8 bytes.
    void Text(const std::string& s) {
        auto n = static_cast<uint32_t>(s.size());
        // The body runs at least once, so an empty string still gets its length byte of 0. The
        // high bit says that another length byte follows: 300 gives 0xAC (low bits 0x2C plus 0x80)
        // and then 0x02.
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            bytes.push_back(b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // Picks the shortest record for a run of nulls: one byte for a single null, two bytes for 2 to
    // 255, five bytes from 256 on. Zero or less writes nothing.
    void Nulls(int64_t n) {
        if (n <= 0) return;
        if (n == 1) {
            U8(ObjectNull);
        } else if (n < 256) {
            U8(ObjectNullMultiple256);
            U8(static_cast<uint8_t>(n));
        } else {
            U8(ObjectNullMultiple);
            I32(static_cast<int32_t>(n));
        }
    }
};

/// One object waiting for its record, with the number it was given when first used.
struct Pending {
    ClassKind kind;
    int32_t id;
    // Both pointers are borrowed from the caller's records, and `building` points into a group's
    // buildingsData. The records must stay alive and unchanged until Write returns.
    const BuildingGroupSaveData* group = nullptr;
    const BuildingSaveData* building = nullptr;
    // The list's element array is an object of its own, written after the list.
    bool itemsArray = false;
};

// Writes the object graph breadth first. Refer hands out a number, writes a reference in the
// member's place and queues the object; the loop in Write later takes it off the queue and writes
// its record. One instance serves one Write, because the buffer is moved out at the end and the
// numbers are not reset.
class StreamWriter {
public:
    std::vector<uint8_t> Write(const std::vector<const BuildingGroupSaveData*>& groups) {
        out_.U8(SerializedStreamHeader);
        out_.I32(kRootId);
        out_.I32(kHeaderId);
        out_.I32(kMajorVersion);
        out_.I32(kMinorVersion);

        out_.U8(BinaryLibrary);
        out_.I32(kLibraryId);
        out_.Text(EdSaveStream::LibraryName);

        ArrayHeader(kRootId, static_cast<int32_t>(groups.size()), BaseClassName());
        // The 0 is only a placeholder, as Refer puts the real number into its copy. The references
        // written here fill the slots announced by the array header above.
        for (const BuildingGroupSaveData* g : groups)
            Refer({Group, 0, g});

        while (!queue_.empty()) {
            // Copied because pop_front destroys the queued element. Object and Items may queue
            // more while this one is being written, and the loop ends when nothing new was added.
            const Pending p = queue_.front();
            queue_.pop_front();
            if (p.itemsArray) {
                Items(p);
            } else {
                Object(p);
            }
        }
        out_.U8(MessageEnd);
        return std::move(out_.bytes);
    }

private:
    Writer out_;
    std::deque<Pending> queue_;
    // One counter numbers objects and the shared empty string alike. A first group with one
    // building takes kLibraryId + 1 for the group, + 2 for its list, + 3 for the empty string, + 4
    // for the element array, + 5 for the building, + 6 and + 7 for its vector and quaternion.
    int32_t nextId_ = kLibraryId + 1;
    // For each class, the number of the first object written with it; 0 means the class has not
    // been described yet.
    int32_t metadata_[kClassCount] = {};
    int32_t emptyText_ = 0;

    void Refer(Pending p) {
        p.id = nextId_++;
        out_.U8(MemberReference);
        out_.I32(p.id);
        queue_.push_back(p);
    }

    // Writes the header alone. The caller must follow it with exactly `length` elements, counting
    // each null in a run, or the reader loses its place.
    void ArrayHeader(int32_t id, int32_t length, const std::string& elementClass) {
        out_.U8(BinaryArray);
        out_.I32(id);
        out_.U8(kSingleArray);
        out_.I32(1);  // rank
        out_.I32(length);
        out_.U8(Class);
        out_.Text(elementClass);
        out_.I32(kLibraryId);
    }

    /// The class record the first time a class is written, its number after that.
    void ClassHeader(ClassKind kind, int32_t id) {
        if (metadata_[kind]) {
            out_.U8(ClassWithId);
            out_.I32(id);
            out_.I32(metadata_[kind]);
            return;
        }
        // The first object's number also stands for the class layout, so later objects of the
        // class name it instead of repeating the members.
        metadata_[kind] = id;
        const ClassSchema& c = Classes()[kind];
        out_.U8(c.system ? SystemClassWithMembersAndTypes : ClassWithMembersAndTypes);
        out_.I32(id);
        out_.Text(c.name);
        out_.I32(static_cast<int32_t>(c.members.size()));
        // Three passes, because the format wants all names, then all types, then the extra details
        // of just those types that have some.
        for (const MemberSchema& m : c.members)
            out_.Text(m.name);
        for (const MemberSchema& m : c.members)
            out_.U8(m.type);
        for (const MemberSchema& m : c.members) {
            if (m.type == Primitive) out_.U8(m.primitive);
            if (m.type == SystemClass) out_.Text(m.className);
            if (m.type == Class) {
                out_.Text(m.className);
                out_.I32(kLibraryId);
            }
        }
        if (!c.system) out_.I32(kLibraryId);
    }

    // Member values carry no names in the stream, so each case must write them in the order and
    // number the class's schema declares.
    void Object(const Pending& p) {
        ClassHeader(p.kind, p.id);
        switch (p.kind) {
            case Group:
                Refer({List, 0, p.group});
                if (emptyText_) {
                    out_.U8(MemberReference);
                    out_.I32(emptyText_);
                } else {
                    // Numbered here and not through Refer, since the string's record stands
                    // directly in the member's place and is never queued. Later groups refer back
                    // to it.
                    emptyText_ = nextId_++;
                    out_.U8(BinaryObjectString);
                    out_.I32(emptyText_);
                    out_.Text("");
                }
                break;
            case List: {
                const auto count = static_cast<int32_t>(p.group->buildingsData.size());
                Pending items{List, 0, p.group};
                // The flag sends this entry to Items, which does not look at its kind.
                items.itemsArray = true;
                Refer(items);
                out_.I32(count);
                out_.I32(count);  // the list's change counter: one per added element
                break;
            }
            case Building:
                Refer({Vector, 0, nullptr, p.building});
                Refer({Quaternion, 0, nullptr, p.building});
                out_.I32(p.building->health);
                out_.I32(p.building->prefabID);
                out_.I32(p.building->uniqueID);
                out_.I32(p.building->placedOnUID);
                break;
            case Vector:
                out_.F32(p.building->pos.x);
                out_.F32(p.building->pos.y);
                out_.F32(p.building->pos.z);
                break;
            case Quaternion:
                out_.F32(p.building->rot.x);
                out_.F32(p.building->rot.y);
                out_.F32(p.building->rot.z);
                out_.F32(p.building->rot.w);
                break;
            case kClassCount:
                break;
        }
    }

    void Items(const Pending& p) {
        const auto& buildings = p.group->buildingsData;
        // The array is written at the list's capacity, not its count. Five buildings with a
        // capacity of 8 would give five references and one run of three nulls.
        const int64_t capacity = ListCapacity(static_cast<int64_t>(buildings.size()));
        ArrayHeader(p.id, static_cast<int32_t>(capacity), BuildingClassName());
        for (const BuildingSaveData& b : buildings)
            Refer({Building, 0, nullptr, &b});
        out_.Nulls(capacity - static_cast<int64_t>(buildings.size()));
    }
};

}  // namespace

// Keeps the order of the records it writes. A null pointer fails the cast too, so it is logged and
// left out like a record of another type.
std::vector<uint8_t> EdSaveStream::Write(
    const std::vector<std::shared_ptr<BaseEdSaveData>>& records) {
    std::vector<const BuildingGroupSaveData*> groups;
    for (const auto& r : records) {
        if (const auto* g = dynamic_cast<const BuildingGroupSaveData*>(r.get())) {
            groups.push_back(g);
        } else {
            engine::Debug::LogError(
                "Building save: a record that is not a building group was left out");
        }
    }
    return StreamWriter().Write(groups);
}

}  // namespace Edifex::Core::Saving
