/*
 * Turns one serialized byte stream into a Stream: header numbers, declared libraries and a flat
 * map of numbered objects. Parse moves a single cursor forward and hands records to RecordAt,
 * which recurses through Members, Elements and MemberRecord when one object is written inside
 * another. Reads share that cursor, so they must follow the format's byte order exactly. A nested
 * object lands in the same map as its container, which sees it as a reference. Class layouts are
 * remembered by object number for later records, and byte offsets are kept beside the decoded
 * data.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// A small reader of the .NET remoting binary format (MS-NRBF), kept apart from the
// game's own: written from the format's published description to check what the game
// writes, and to find the bytes that the damaged-file tests change. It reads the
// records generically, with no knowledge of the building file, and throws on anything
// the description does not allow.
namespace nrbf_test {

// A default Value is already a Null, which is how MemberRecord returns nulls without setting kind.
// For primitives, integers and booleans fill i, and floating point fills d.
struct Value {
    enum Kind { Primitive, Null, Reference } kind = Null;
    int64_t i = 0;
    double d = 0;
    std::string text;  // Decimal and String primitives
    // Not checked while parsing, since a reference may come before its target; Stream::Get throws
    // if nothing was defined under the number.
    int32_t ref = 0;   // Reference: the object's number (also for objects written in place)
    size_t at = 0;     // the value's first byte (its record's kind byte, for records)
};

struct Object {
    enum Kind { Instance, Array, Text } kind = Instance;
    int32_t id = 0;
    std::string className;   // Instance
    int32_t libraryId = -1;  // -1: the system library
    std::vector<std::string> memberNames;
    // Runs parallel to memberNames, index for index.
    std::vector<Value> values;
    std::string elementType;  // Array: the class or primitive kind of its elements
    int32_t elementLibrary = -1;
    int64_t length = 0;
    std::vector<Value> elements;  // one per entry, nulls included
    std::string text;             // Text
    size_t at = 0;
    // Stays 0 for an instance written as ClassWithId, because only ClassInfo sets it.
    size_t memberCountAt = 0;
    // For a BinaryArray this is where the first dimension's length starts.
    size_t lengthAt = 0;
};

struct Stream {
    int32_t rootId = 0;
    int32_t headerId = 0;
    int32_t major = 0;
    int32_t minor = 0;
    std::map<int32_t, std::string> libraries;
    std::map<int32_t, Object> objects;
    // A number is added when its record starts, so a container comes before whatever is written
    // inside it.
    std::vector<int32_t> order;  // numbers in the order their records appear

    const Object& Get(int32_t id) const {
        auto it = objects.find(id);
        if (it == objects.end()) throw std::runtime_error("no object " + std::to_string(id));
        return it->second;
    }
    /// The objects of a class in the order their records appear.
    std::vector<const Object*> OfClass(const std::string& name) const {
        // The pointers lead into the objects map, so they must not outlive it.
        std::vector<const Object*> out;
        for (int32_t id : order) {
            const Object& o = objects.at(id);
            if (o.kind == Object::Instance && o.className == name) out.push_back(&o);
        }
        return out;
    }
};

class Parser {
public:
    explicit Parser(std::span<const uint8_t> bytes) : b_(bytes) {}

    // Good for one call per Parser: the result is moved out and the cursor is left at the end.
    Stream Parse() {
        if (Byte() != 0) Fail("the stream must open with a header record");
        s_.rootId = Int32();
        s_.headerId = Int32();
        s_.major = Int32();
        s_.minor = Int32();
        for (;;) {
            // Taken before the kind byte is read, so that Object::at points at the record's start.
            const size_t at = p_;
            const uint8_t kind = Byte();
            if (kind == 11) break;  // MessageEnd
            if (kind == 12) {
                Library();
                continue;
            }
            RecordAt(kind, at);
        }
        if (p_ != b_.size()) Fail("bytes after MessageEnd");
        return std::move(s_);
    }

private:
    // The layout of a class as first written out, kept so that a ClassWithId record can name an
    // earlier object instead of repeating names and types. When typed is false, types and
    // primitives stay empty and each member is read as a record.
    struct ClassMeta {
        std::string name;
        int32_t library = -1;
        std::vector<std::string> names;
        std::vector<uint8_t> types;
        std::vector<uint8_t> primitives;  // per member; 0 when not primitive
        bool typed = true;
    };

    std::span<const uint8_t> b_;
    size_t p_ = 0;
    Stream s_;
    std::map<int32_t, ClassMeta> meta_;

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("byte " + std::to_string(p_) + ": " + what);
    }
    void Need(size_t n) const {
        // Each advance of p_ is checked here first, so it never passes the end and the unsigned
        // subtraction cannot wrap.
        if (b_.size() - p_ < n) Fail("unexpected end");
    }
    uint8_t Byte() {
        Need(1);
        return b_[p_++];
    }
    uint64_t Unsigned(int bytes) {
        Need(bytes);
        uint64_t v = 0;
        // Least significant byte first: 2C 01 00 00 gives 0x2C + (0x01 << 8) = 300, whatever the
        // host's byte order.
        for (int k = 0; k < bytes; ++k)
            v |= static_cast<uint64_t>(b_[p_ + k]) << (8 * k);
        p_ += bytes;
        return v;
    }
    int32_t Int32() { return static_cast<int32_t>(Unsigned(4)); }
    // LengthPrefixedString: a 7-bit encoded length of 1 to 5 bytes, then UTF-8.
    std::string String() {
        uint64_t length = 0;
        // Each byte carries seven bits, lowest group first, and its high bit says another follows:
        // AC 02 gives 0x2C + (2 << 7) = 300.
        for (int k = 0; k < 5; ++k) {
            const uint8_t c = Byte();
            length |= static_cast<uint64_t>(c & 0x7f) << (7 * k);
            if (!(c & 0x80)) break;
            if (k == 4) Fail("string length longer than 5 bytes");
        }
        if (length > 0x7fffffff) Fail("string length out of range");
        Need(length);
        std::string s(reinterpret_cast<const char*>(b_.data() + p_), length);
        p_ += length;
        return s;
    }

    void Library() {
        // Read in its own statement, because C++ does not fix the order in which a call's
        // arguments are evaluated.
        const int32_t id = Int32();
        if (!s_.libraries.emplace(id, String()).second) Fail("library defined twice");
    }

    // Enters the object before its contents are read, so a number used twice fails before the
    // first object is touched.
    Object& Define(int32_t id, size_t at) {
        if (!s_.objects.emplace(id, Object{}).second)
            Fail("object " + std::to_string(id) + " defined twice");
        s_.order.push_back(id);
        Object& o = s_.objects[id];
        o.id = id;
        o.at = at;
        return o;
    }

    // PrimitiveTypeEnumeration values and their sizes.
    Value Primitive(uint8_t type) {
        Value v;
        v.kind = Value::Primitive;
        v.at = p_;
        switch (type) {
            case 1:
            case 2:
                v.i = Unsigned(1);
                break;  // Boolean, Byte
            case 10:
                // Casting to the narrow type first extends the sign: byte FF becomes -1 here, but
                // 255 for type 2.
                v.i = static_cast<int8_t>(Unsigned(1));
                break;  // SByte
            case 7:
                v.i = static_cast<int16_t>(Unsigned(2));
                break;  // Int16
            case 14:
                v.i = Unsigned(2);
                break;  // UInt16
            case 8:
                v.i = static_cast<int32_t>(Unsigned(4));
                break;  // Int32
            case 15:
                v.i = Unsigned(4);
                break;  // UInt32
            case 9:
            case 12:
            case 13:
            case 16:
                // The 64 bits are kept as signed, so an unsigned value of 2^63 or more reads as
                // negative.
                v.i = static_cast<int64_t>(Unsigned(8));
                break;
            case 11:
                v.d = std::bit_cast<float>(static_cast<uint32_t>(Unsigned(4)));
                break;
            case 6:
                v.d = std::bit_cast<double>(Unsigned(8));
                break;
            case 5:
            case 18:
                v.text = String();
                break;  // Decimal, String
            default:
                Fail("unsupported primitive type " + std::to_string(type));
        }
        return v;
    }

    // AdditionalInfos of MemberTypeInfo / BinaryArray for one BinaryTypeEnumeration.
    void AdditionalInfo(uint8_t type, uint8_t& primitive, std::string& cls, int32_t& lib) {
        // Outputs that a type does not carry are left untouched, so callers set the defaults
        // beforehand.
        switch (type) {
            case 0:
            case 7:
                primitive = Byte();
                break;  // Primitive, PrimitiveArray
            case 3:
                cls = String();
                break;  // SystemClass
            case 4:
                cls = String();
                lib = Int32();
                break;  // Class (ClassTypeInfo)
            case 1:
            case 2:
            case 5:
            case 6:
                break;  // String, Object, arrays of them
            default:
                Fail("unknown binary type " + std::to_string(type));
        }
    }

    void ClassInfo(ClassMeta& m, Object& o) {
        m.name = String();
        o.memberCountAt = p_;
        const int32_t count = Int32();
        // A count too large for the data is caught later, when reading the names runs out of
        // bytes.
        if (count < 0) Fail("negative member count");
        for (int32_t k = 0; k < count; ++k)
            m.names.push_back(String());
    }

    void TypeInfo(ClassMeta& m) {
        // The type bytes of all members come first and their additional infos follow as a second
        // block, hence two loops.
        for (size_t k = 0; k < m.names.size(); ++k)
            m.types.push_back(Byte());
        for (uint8_t t : m.types) {
            uint8_t primitive = 0;
            std::string cls;
            int32_t lib = 0;
            AdditionalInfo(t, primitive, cls, lib);
            // A primitive array also brings a primitive kind, but the member itself is a record,
            // so that byte is consumed and dropped.
            m.primitives.push_back(t == 0 ? primitive : 0);
        }
    }

    void Members(const ClassMeta& m, Object& o) {
        o.kind = Object::Instance;
        o.className = m.name;
        o.libraryId = m.library;
        o.memberNames = m.names;
        for (size_t k = 0; k < m.names.size(); ++k) {
            // A primitive member has no kind byte in front of it; only the class layout tells how
            // many bytes to read.
            if (m.typed && m.types[k] == 0) {
                o.values.push_back(Primitive(m.primitives[k]));
            } else {
                o.values.push_back(MemberRecord());
            }
        }
    }

    // A member or element that is a record: a reference, a null, or an object in place.
    Value MemberRecord(int64_t* nulls = nullptr) {
        // Elements passes nulls to learn how many entries one record stands for. A class member
        // passes nothing, since a run of nulls cannot fill a single member.
        Value v;
        v.at = p_;
        const uint8_t kind = Byte();
        switch (kind) {
            case 9:
                v.kind = Value::Reference;
                v.ref = Int32();
                return v;
            case 10:
                if (nulls) *nulls = 1;
                return v;
            case 13:
                if (!nulls) Fail("null run outside an array");
                *nulls = Byte();
                return v;
            case 14:
                if (!nulls) Fail("null run outside an array");
                *nulls = Int32();
                return v;
            case 8: {  // MemberPrimitiveTyped
                const uint8_t t = Byte();
                // This replaces the whole Value, so at moves two bytes on, from the record's kind
                // byte to the data itself.
                v = Primitive(t);
                return v;
            }
            default:
                v.kind = Value::Reference;
                // The nested object is read completely here; its holder keeps just the number, as
                // it would for a written reference.
                v.ref = RecordAt(kind, v.at);
                return v;
        }
    }

    int32_t RecordAt(uint8_t kind, size_t at) {
        switch (kind) {
            case 1: {  // ClassWithId
                const int32_t id = Int32();
                const int32_t metadata = Int32();
                auto it = meta_.find(metadata);
                if (it == meta_.end()) Fail("ClassWithId names unknown metadata");
                // The new instance takes the layout, not the values, of the object that metadata
                // names.
                const ClassMeta m = it->second;
                Members(m, Define(id, at));
                return id;
            }
            case 2:
            case 3:
            case 4:
            case 5: {
                const int32_t id = Int32();
                Object& o = Define(id, at);
                ClassMeta m;
                // Kinds 4 and 5 carry member types, kinds 3 and 5 a library number. The number
                // follows the type information, so it is read after it.
                m.typed = kind == 4 || kind == 5;
                ClassInfo(m, o);
                if (m.typed) TypeInfo(m);
                if (kind == 3 || kind == 5) {
                    m.library = Int32();
                    if (!s_.libraries.count(m.library)) Fail("class of an undeclared library");
                }
                // Stored before the members are read, because one written in place may be of the
                // same class and refer to this layout.
                meta_[id] = m;
                Members(m, s_.objects[id]);
                return id;
            }
            case 6: {  // BinaryObjectString
                const int32_t id = Int32();
                Object& o = Define(id, at);
                o.kind = Object::Text;
                o.text = String();
                return id;
            }
            case 7:
                return BinaryArray(at);
            case 15:
            case 16:
            case 17: {  // ArraySinglePrimitive / Object / String
                const int32_t id = Int32();
                Object& o = Define(id, at);
                o.kind = Object::Array;
                o.lengthAt = p_;
                o.length = Int32();
                uint8_t primitive = 0;
                if (kind == 15) primitive = Byte();
                // The 2 only means "not primitive": Elements reads every nonzero type as records.
                Elements(s_.objects[id], kind == 15 ? 0 : 2, primitive);
                return id;
            }
            default:
                Fail("unsupported record type " + std::to_string(kind));
        }
    }

    int32_t BinaryArray(size_t at) {
        const int32_t id = Int32();
        Object& o = Define(id, at);
        o.kind = Object::Array;
        const uint8_t shape = Byte();
        const int32_t rank = Int32();
        if (rank < 1) Fail("array rank below 1");
        o.lengthAt = p_;
        // Dimensions multiply into one flat count: 2 by 3 gives six elements, and a zero in any
        // dimension gives none.
        int64_t total = 1;
        for (int32_t k = 0; k < rank; ++k) {
            const int32_t n = Int32();
            if (n < 0) Fail("negative array length");
            total *= n;
        }
        // Read only to move the cursor past them.
        if (shape >= 3)
            for (int32_t k = 0; k < rank; ++k)
                Int32();  // lower bounds
        const uint8_t type = Byte();
        uint8_t primitive = 0;
        int32_t lib = -1;
        // Only types 3 and 4 name a class, so elementType stays empty for the others; the library
        // stays -1 unless the type is 4.
        AdditionalInfo(type, primitive, o.elementType, lib);
        Object& array = s_.objects[id];
        array.elementLibrary = lib;
        array.length = total;
        Elements(array, type, primitive);
        return id;
    }

    void Elements(Object& array, uint8_t type, uint8_t primitive) {
        const int32_t id = array.id;
        const int64_t length = array.length;
        std::vector<Value> elements;
        while (static_cast<int64_t>(elements.size()) < length) {
            if (type == 0) {
                elements.push_back(Primitive(primitive));
                continue;
            }
            int64_t nulls = 0;
            Value v = MemberRecord(&nulls);
            if (v.kind != Value::Null || nulls == 0) {
                elements.push_back(v);
                continue;
            }
            // A run may fill the array but not pass its end: with length 5 and one element read, a
            // run of 4 fits and a run of 5 fails.
            if (nulls < 0 || static_cast<int64_t>(elements.size()) + nulls > length)
                Fail("null run past the array's end");
            // The run is expanded so that positions in elements match positions in the array.
            for (int64_t k = 0; k < nulls; ++k)
                elements.push_back(v);
        }
        // Records read in place may have added objects: look the array up again.
        s_.objects[id].elements = std::move(elements);
    }
};

// The result holds its own copies of the text, so the bytes need not outlive the call.
inline Stream Parse(std::span<const uint8_t> bytes) {
    return Parser(bytes).Parse();
}

}  // namespace nrbf_test
