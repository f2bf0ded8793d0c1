/*
 * Converts field values to and from JSON and text, with the conversion chosen at compile time from
 * the value's C++ type. Simple types have their own specialisations, lists and references wrap the
 * conversions of what they hold, and enums and value structs fall through to the primary template,
 * which looks them up by std::type_info at run time. FromJson and FromText return false on input
 * they can't read, and FromJson also fills `error`. Types that can hold references offer Remap,
 * which swaps the objects they point at. Code that must work without a JSON context of its own,
 * such as list and struct text, uses RefContext::Default().
 */
#pragma once

// Value traits: how each field type goes to and from JSON and text. The builder
// (engine/scene/Reflect.h) picks the traits of a field's type when the field is
// registered. Another area adds a value type by specialising ValueTraits<T> with
// the same members as the ones below (kind, ShortName, ToJson, FromJson, ToText,
// FromText, and Remap when the value holds references).

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Object.h"
#include "engine/scene/RefContext.h"

namespace engine {

// Declared rather than included, because TypeInfo.h itself includes this header.
class TypeInfo;

/// What a field holds, in broad strokes.
enum class FieldKind {
    Bool,
    // Integers of any width, and LayerMask, which is held as its bits.
    Int,
    Float,
    String,
    Vector,  // Vector2/3/4, Vector2Int/3Int, Quaternion, Color
    Enum,
    // A std::vector; the element's own traits convert the items.
    List,
    // A value type held in place and converted field by field.
    Struct,
    Reference,  // Ref<T>: a scene object, a component or an asset
    Event,      // PersistentEvent
    Other,      // a type another area taught reflection
};

/// How one value type goes to and from JSON and text. Specialise for new types;
/// the primary template covers enums and registered value structs.
template <class V, class Enable = void>
struct ValueTraits;

template <class... Args>
class PersistentEvent;
/// Event lists: defined in engine/scene/PersistentEventTraits.h, which the .cpp
/// registering a type with an event field includes (an "incomplete type" error on
/// this name means that include is missing).
template <class... Args>
struct ValueTraits<PersistentEvent<Args...>>;

namespace reflection_detail {
// Drops the namespaces before the name but keeps template arguments as they are.
std::string ShortTypeName(const std::type_info& type);
/// Without leading and trailing spaces and tabs.
std::string_view Trim(std::string_view text);
std::string VectorText(const float* values, int count);
// Leaves `values` alone on failure; `count` may be at most 4.
bool ParseVector(std::string_view text, float* values, int count);
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseBool(std::string_view text, bool& out);
// Unlike ParseVector, this wants exactly `count` items.
bool ReadFloats(const nlohmann::json& j, float* values, int count, std::string& error);
// Null when the type isn't registered as a value struct, which StructTraits::Type checks for.
const TypeInfo* StructType(const std::type_info& type);
nlohmann::json StructToJson(const TypeInfo& type, const void* value, RefContext& ctx);
bool StructFromJson(const TypeInfo& type, void* value, const nlohmann::json& j, RefContext& ctx,
                    std::string& error);
void StructRemap(const TypeInfo& type, void* value, const RefRemap& map);
// `found` tells whether the value has a registered name; callers fall back to the number when it
// stays false.
std::string EnumName(const std::type_info& type, int64_t value, bool& found);
bool EnumValue(const std::type_info& type, std::string_view name, int64_t& out);
std::string EnumTypeName(const std::type_info& type);
// StructTraits::Type calls this when its lookup gives null and uses that pointer straight
// afterwards, so it depends on this call not returning.
void ReportMissingStruct(const std::type_info& type);
std::string StructName(const std::type_info& type);
// `single` picks float formatting, so a float isn't printed with the digits it gains when widened
// to double.
std::string FloatText(double value, bool single);
bool ParseFloat(std::string_view text, double& out, bool single);
}  // namespace reflection_detail

template <>
struct ValueTraits<bool> {
    // Only a real JSON boolean is accepted, so 0 and 1 are errors. Text takes "true" and "false"
    // in any letter case.
    static constexpr FieldKind kind = FieldKind::Bool;
    static std::string ShortName() { return "Boolean"; }
    static nlohmann::json ToJson(const bool& v, RefContext&) { return v; }
    static bool FromJson(bool& v, const nlohmann::json& j, RefContext&, std::string& error) {
        if (!j.is_boolean()) {
            error = "expected true or false";
            return false;
        }
        v = j.get<bool>();
        return true;
    }
    static std::string ToText(const bool& v) { return v ? "True" : "False"; }
    static bool FromText(bool& v, std::string_view t) { return reflection_detail::ParseBool(t, v); }
};

/// Whole numbers of any width (int, int64_t, unsigned, uint8_t...), range-checked.
template <class V>
struct ValueTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    // The name follows size and signedness, not the C++ spelling, so two different 8-byte signed
    // types are both "Int64".
    static std::string ShortName() {
        constexpr bool s = std::is_signed_v<V>;
        switch (sizeof(V)) {
            case 1:
                return s ? "SByte" : "Byte";
            case 2:
                return s ? "Int16" : "UInt16";
            case 4:
                return s ? "Int32" : "UInt32";
            default:
                return s ? "Int64" : "UInt64";
        }
    }
    static nlohmann::json ToJson(const V& v, RefContext&) { return v; }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext&, std::string& error) {
        // A number stored as floating point, such as 2.0, fails this test even though its value is
        // whole.
        if (j.is_number_integer() || j.is_number_unsigned()) {
            // The JSON library keeps unsigned numbers apart from signed ones. Reading them as
            // uint64_t lets values above the int64_t maximum reach a uint64_t field. For uint8_t,
            // 300 is over 255 and is refused.
            if (j.is_number_unsigned()) {
                const auto u = j.get<uint64_t>();
                if (u <= static_cast<uint64_t>(std::numeric_limits<V>::max())) {
                    v = static_cast<V>(u);
                    return true;
                }
            } else {
                // Signed storage can hold negative numbers, so both ends need checking: -1 fits an
                // int but not an unsigned field.
                const auto s = j.get<int64_t>();
                if (InRange(s)) {
                    v = static_cast<V>(s);
                    return true;
                }
            }
            error = "number out of range for " + ShortName();
            return false;
        }
        error = "expected a whole number";
        return false;
    }
    static std::string ToText(const V& v) { return std::to_string(v); }
    static bool FromText(V& v, std::string_view t) {
        int64_t s = 0;
        // The range is tested before the cast, so "300" for a uint8_t fails and leaves v unchanged
        // instead of wrapping to 44.
        if (!reflection_detail::ParseInt64(t, s) || !InRange(s)) return false;
        v = static_cast<V>(s);
        return true;
    }

private:
    // Compares in 64 bits, before any narrowing. The unsigned case rules out negatives first, then
    // compares as unsigned, because the uint64_t maximum cast to int64_t would become -1.
    static bool InRange(int64_t s) {
        if constexpr (std::is_signed_v<V>) {
            return s >= static_cast<int64_t>(std::numeric_limits<V>::min()) &&
                   s <= static_cast<int64_t>(std::numeric_limits<V>::max());
        } else {
            return s >= 0 && static_cast<uint64_t>(s) <= std::numeric_limits<V>::max();
        }
    }
};

template <class V>
struct ValueTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static std::string ShortName() { return sizeof(V) == 4 ? "Single" : "Double"; }
    static nlohmann::json ToJson(const V& v, RefContext&) { return v; }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext&, std::string& error) {
        // Whole numbers pass as well, so 2 in the JSON reads as 2.0.
        if (!j.is_number()) {
            error = "expected a number";
            return false;
        }
        v = j.get<V>();
        return true;
    }
    static std::string ToText(const V& v) {
        return reflection_detail::FloatText(v, sizeof(V) == 4);
    }
    static bool FromText(V& v, std::string_view t) {
        double d = 0;
        // For a float, ParseFloat hands back a float widened to double, so the cast below loses
        // nothing. For a double it keeps the full precision.
        if (!reflection_detail::ParseFloat(t, d, sizeof(V) == 4)) return false;
        v = static_cast<V>(d);
        return true;
    }
};

template <>
struct ValueTraits<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static std::string ShortName() { return "String"; }
    static nlohmann::json ToJson(const std::string& v, RefContext&) { return v; }
    static bool FromJson(std::string& v, const nlohmann::json& j, RefContext&, std::string& error) {
        if (!j.is_string()) {
            error = "expected a string";
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
    static std::string ToText(const std::string& v) { return v; }
    // Takes the text exactly as given, with no trimming or quotes, so it can't fail and an empty
    // text is a valid value.
    static bool FromText(std::string& v, std::string_view t) {
        v = std::string(t);
        return true;
    }
};

namespace reflection_detail {
/// Float vectors as JSON arrays [x, y, ...] and as text "(x.x, y.y, ...)" (one decimal,
/// halves away from zero; read back with any precision).
template <class V, int N>
struct FloatVectorTraits {
    static constexpr FieldKind kind = FieldKind::Vector;
    // Treats the vector as an array starting at x. V must therefore store its N floats one after
    // another from x, in the order the JSON lists them; reordering its members would change the
    // file format.
    static const float* Data(const V& v) { return &v.x; }
    static float* Data(V& v) { return &v.x; }
    static nlohmann::json ToJson(const V& v, RefContext&) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(Data(v)[i]);
        return a;
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext&, std::string& error) {
        // Writes straight into v, which is fine because ReadFloats copies its results only after
        // the whole list has passed. ParseVector does the same for text.
        return ReadFloats(j, Data(v), N, error);
    }
    // One decimal loses detail: 1.26 is written as 1.3 and reads back as 1.3. JSON keeps the
    // stored value.
    static std::string ToText(const V& v) { return VectorText(Data(v), N); }
    static bool FromText(V& v, std::string_view t) { return ParseVector(t, Data(v), N); }
};
}  // namespace reflection_detail

template <>
struct ValueTraits<Vector2> : reflection_detail::FloatVectorTraits<Vector2, 2> {
    static std::string ShortName() { return "Vector2"; }
};
template <>
struct ValueTraits<Vector3> : reflection_detail::FloatVectorTraits<Vector3, 3> {
    static std::string ShortName() { return "Vector3"; }
};
template <>
struct ValueTraits<Vector4> : reflection_detail::FloatVectorTraits<Vector4, 4> {
    static std::string ShortName() { return "Vector4"; }
};
/// JSON [x, y, z, w]. Scene files usually give rotations as Euler degrees instead.
template <>
struct ValueTraits<Quaternion> : reflection_detail::FloatVectorTraits<Quaternion, 4> {
    // The four numbers are stored and read as they are; nothing here normalises them.
    static std::string ShortName() { return "Quaternion"; }
};
/// JSON [r, g, b, a] (a optional) or "#RRGGBB[AA]".
template <>
struct ValueTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static std::string ShortName() { return "Color"; }
    // A braced list of numbers becomes a JSON array. Alpha is written even when it is 1, so the
    // output has four items.
    static nlohmann::json ToJson(const Color& v, RefContext&) { return {v.r, v.g, v.b, v.a}; }
    static bool FromJson(Color& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const Color& v);
    static bool FromText(Color& v, std::string_view t);
};
template <>
struct ValueTraits<Vector2Int> {
    // Has traits of its own because its members are ints: a fraction such as 1.5 is refused in
    // JSON and in text instead of being rounded.
    static constexpr FieldKind kind = FieldKind::Vector;
    static std::string ShortName() { return "Vector2Int"; }
    static nlohmann::json ToJson(const Vector2Int& v, RefContext&) { return {v.x, v.y}; }
    static bool FromJson(Vector2Int& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const Vector2Int& v);
    static bool FromText(Vector2Int& v, std::string_view t);
};
template <>
struct ValueTraits<Vector3Int> {
    // Follows the same rules as Vector2Int, with exactly three items in JSON.
    static constexpr FieldKind kind = FieldKind::Vector;
    static std::string ShortName() { return "Vector3Int"; }
    static nlohmann::json ToJson(const Vector3Int& v, RefContext&) { return {v.x, v.y, v.z}; }
    static bool FromJson(Vector3Int& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const Vector3Int& v);
    static bool FromText(Vector3Int& v, std::string_view t);
};
/// A layer mask as its bits (JSON number) or a list of layer names.
template <>
struct ValueTraits<LayerMask> {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string ShortName() { return "LayerMask"; }
    // Writes the bits even if the mask was read from layer names, so names don't survive a load
    // and save.
    static nlohmann::json ToJson(const LayerMask& v, RefContext&) { return v.value; }
    static bool FromJson(LayerMask& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const LayerMask& v) { return std::to_string(v.value); }
    static bool FromText(LayerMask& v, std::string_view t) {
        // Text takes the number only; layer names are understood only in a JSON list.
        return ValueTraits<int>::FromText(v.value, t);
    }
};

/// References: by asset path, by file id, or null. A reference to a component that
/// is given as an object picks the object's first component of the wanted type.
template <class T>
struct ValueTraits<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::Reference;
    static std::string ShortName() { return reflection_detail::ShortTypeName(typeid(T)); }
    // An empty reference becomes JSON null, which FromJson turns back into an empty reference.
    static nlohmann::json ToJson(const Ref<T>& v, RefContext& ctx) {
        const T* t = v.get();
        return t ? ctx.Name(t) : nlohmann::json();
    }
    static bool FromJson(Ref<T>& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        // Resolve is told the wanted type but returns a plain Object, so the type is still checked
        // below.
        Object* o = ctx.Resolve(j, RefTarget::Of<T>(), error);
        if (!o) {
            // A message set by Resolve is kept; the general one is used only when there is none.
            if (error.empty()) error = "reference to nothing: " + j.dump();
            return false;
        }
        T* t = dynamic_cast<T*>(o);
        // A direct match wins. Otherwise a GameObject given for a component type yields its first
        // such component, and a component given for a GameObject yields the object it sits on.
        // Other types, such as assets, must match directly.
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto go = dynamic_cast<GameObject*>(o); !t && go) t = go->GetComponent<T>();
        } else if constexpr (std::is_same_v<T, GameObject>) {
            if (auto c = dynamic_cast<Component*>(o); !t && c) t = c->gameObject();
        }
        // Also reached when the GameObject has no component of the wanted type. The old reference
        // stays in place.
        if (!t) {
            error = j.dump() + " is not a " + ShortName();
            return false;
        }
        v = Ref<T>(t);
        return true;
    }
    static std::string ToText(const Ref<T>& v) {
        const T* t = v.get();
        // The cast to Object makes this Object's name(), even if T declares a name() of its own.
        return t ? static_cast<const Object*>(t)->name() : "null";
    }
    // The text form is one-way: ToText shows a name, but no text is read back, not even "null",
    // and the reference stays as it is.
    static bool FromText(Ref<T>&, std::string_view) { return false; }
    static void Remap(Ref<T>& v, const RefRemap& map) {
        T* t = v.get();
        if (!t) return;
        // A null from the map means "no replacement" and keeps the current target, as does a
        // replacement of the wrong type.
        if (Object* to = map(static_cast<Object*>(t))) {
            if (T* typed = dynamic_cast<T*>(to)) v = Ref<T>(typed);
        }
    }
};

/// Lists as JSON arrays. Text form is the JSON array.
template <class E, class A>
struct ValueTraits<std::vector<E, A>> {
    using V = std::vector<E, A>;
    static constexpr FieldKind kind = FieldKind::List;
    // Nested lists add one pair of brackets per level: a list of lists of int is "Int32[][]".
    static std::string ShortName() { return ValueTraits<E>::ShortName() + "[]"; }
    static nlohmann::json ToJson(const V& v, RefContext& ctx) {
        nlohmann::json a = nlohmann::json::array();
        for (size_t i = 0; i < v.size(); ++i) {
            // Copying gives ToJson a real E even for std::vector<bool>, which packs its items as
            // bits.
            const E e = v[i];
            a.push_back(ValueTraits<E>::ToJson(e, ctx));
        }
        return a;
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        if (!j.is_array()) {
            error = "expected a list";
            return false;
        }
        // Items are collected aside and moved into v at the end, so one bad item leaves the old
        // list whole.
        V out;
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            // The element type must be default constructible, since each item is read into a fresh
            // value.
            E e{};
            if (!ValueTraits<E>::FromJson(e, j[i], ctx, error)) {
                // Each level adds its own position, counted from 0, so an error in a nested list
                // reads "item 2: item 0: expected a number".
                error = "item " + std::to_string(i) + ": " + error;
                return false;
            }
            out.push_back(std::move(e));
        }
        v = std::move(out);
        return true;
    }
    static std::string ToText(const V& v) { return ToJson(v, RefContext::Default()).dump(); }
    static bool FromText(V& v, std::string_view t) {
        // The last argument turns off exceptions: malformed text gives a discarded value, which
        // the check below turns into false.
        auto j = nlohmann::json::parse(t, nullptr, false);
        std::string error;
        return !j.is_discarded() && FromJson(v, j, RefContext::Default(), error);
    }
    static void Remap(V& v, const RefRemap& map) {
        // Only element types whose traits have Remap are walked; a list of ints compiles to
        // nothing here. Lists have Remap themselves, so references inside nested lists are reached
        // too.
        if constexpr (requires(E & e) { ValueTraits<E>::Remap(e, map); }) {
            for (auto& e : v)
                ValueTraits<E>::Remap(e, map);
        }
    }
};

namespace reflection_detail {
/// Enums by registered name; an unregistered enum, or a value without a name, as its number.
template <class V>
struct EnumTraits {
    using U = std::underlying_type_t<V>;
    static constexpr FieldKind kind = FieldKind::Enum;
    static std::string ShortName() { return EnumTypeName(typeid(V)); }
    static nlohmann::json ToJson(const V& v, RefContext&) {
        bool found = false;
        // Names are looked up by the value widened to int64_t, whatever the enum's underlying type
        // is.
        std::string n = EnumName(typeid(V), static_cast<int64_t>(v), found);
        if (found) return n;
        return static_cast<int64_t>(v);
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        // A JSON string must be a registered name, with no attempt to read it as a number.
        if (j.is_string()) {
            int64_t value = 0;
            if (!EnumValue(typeid(V), j.get<std::string>(), value)) {
                error = "'" + j.get<std::string>() + "' is not a " + ShortName();
                return false;
            }
            v = static_cast<V>(value);
            return true;
        }
        U u{};
        // Goes through the underlying type's traits, so 300 is refused for an enum stored in a
        // uint8_t. The number needn't have a registered name, which lets unnamed values written by
        // ToJson load again.
        if (!ValueTraits<U>::FromJson(u, j, ctx, error)) return false;
        v = static_cast<V>(u);
        return true;
    }
    static std::string ToText(const V& v) {
        bool found = false;
        std::string n = EnumName(typeid(V), static_cast<int64_t>(v), found);
        return found ? n : std::to_string(static_cast<int64_t>(v));
    }
    static bool FromText(V& v, std::string_view t) {
        int64_t value = 0;
        // Tries the name first and the number second, so both forms ToText can produce are
        // readable.
        if (EnumValue(typeid(V), t, value) || ParseInt64(t, value)) {
            v = static_cast<V>(value);
            return true;
        }
        return false;
    }
};

/// Registered value structs, as JSON objects of their fields.
template <class V>
struct StructTraits {
    // Stops a component or asset from being held by value as a field. The primary template derives
    // from this type only when V isn't an enum, so enums don't trip these checks.
    static_assert(!std::is_base_of_v<Object, V>,
                  "objects, components and assets are held through Ref<T>");
    static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>,
                  "no ValueTraits for this type: register it as a value struct or specialise "
                  "ValueTraits");
    static constexpr FieldKind kind = FieldKind::Struct;
    // Looks the type up at run time, so V must be registered before its first value is converted,
    // though the field itself compiles without that.
    static const TypeInfo& Type() {
        const TypeInfo* t = StructType(typeid(V));
        if (!t) ReportMissingStruct(typeid(V));
        return *t;
    }
    static std::string ShortName() { return StructName(typeid(V)); }
    static nlohmann::json ToJson(const V& v, RefContext& ctx) {
        // The value travels on as an untyped pointer. That works because Type() was looked up with
        // the same V, so the field accessors get the type they expect.
        return StructToJson(Type(), &v, ctx);
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        return StructFromJson(Type(), &v, j, ctx, error);
    }
    static std::string ToText(const V& v) { return ToJson(v, RefContext::Default()).dump(); }
    static bool FromText(V& v, std::string_view t) {
        auto j = nlohmann::json::parse(t, nullptr, false);
        std::string error;
        // The reason for a failure is dropped, since text reading reports only success or failure.
        return !j.is_discarded() && FromJson(v, j, RefContext::Default(), error);
    }
    // Present for each value struct, whether or not it holds references, so lists of structs are
    // walked as well.
    static void Remap(V& v, const RefRemap& map) { StructRemap(Type(), &v, map); }
};
}  // namespace reflection_detail

/// Everything without a specialisation of its own: enums and registered value structs.
template <class V, class Enable>
struct ValueTraits : std::conditional_t<std::is_enum_v<V>, reflection_detail::EnumTraits<V>,
                                        reflection_detail::StructTraits<V>> {};

}  // namespace engine
