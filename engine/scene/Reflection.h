#pragma once

// Reflection: the type names and data fields of components, data assets and value
// structs. Scene and template files, Instantiate and the world-state save all work
// through it, so every type that appears in data registers here — once, in its .cpp:
//
//   ROLVEX_REFLECT(BoxCollider, Collider, center, size, isTrigger);
//
// names the type (short name, no namespace), its registered base (Component,
// SwitchableComponent, Behaviour, DataAsset, or any registered type; `void` for a
// plain value struct) and its public data fields in declaration order (the order
// scene writers and the world-state save list them in). A type with no fields of
// its own still registers: ROLVEX_REFLECT(VerticalLayoutGroup, LayoutGroup);
// Only default-constructible, non-abstract types can be made by name (scene files,
// Instantiate); the others register for their fields. For state behind accessors,
// or to pick names, use the builder form:
//
//   static const auto boxColliderType = engine::Reflect<BoxCollider>("BoxCollider")
//       .Base<Collider>()
//       .Field("center", &BoxCollider::center)
//       .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
//
// Enums: ROLVEX_REFLECT_ENUM(DoorState, Open, Closed) or
// engine::ReflectEnum<DoorState>("DoorState", {{"Open", DoorState::Open}, ...}).
// Field types understood: bool, int, int64_t, unsigned, float, double, std::string,
// the math vectors, Quaternion, Color, LayerMask, registered enums, registered value
// structs, std::vector of any of these, Ref<T> (scene objects, components and assets)
// and PersistentEvent (engine/scene/PersistentEvent.h). Another area adds a value
// type by specialising ValueTraits<T> (see the ones below for the five functions).
//
// Use: Reflection::Find("BoxCollider"), Reflection::TypeOf(obj), FieldsOf(obj)
// (bases first), Get/SetText(obj, "size") with the text forms "True", "1.5",
// "(1.0, 2.0, 3.0)", Get/SetJson, CreateComponent("BoxCollider"), CopyFields and
// RemapReferences (what Instantiate does). FieldInfo::typeName() gives the short
// names "String", "Boolean", "Single", "Int32", "Vector2", "Vector3", ...
//
// Registration runs during static start-up in any order; bases are resolved on
// first use. Types must be registered before the first scene or asset is read.

#include <cassert>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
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

namespace engine {

class TypeInfo;

/// What a reference field wants: its type, and how to make a blank one when the
/// asset it names is a named handle (a sprite, a sound) without a file of its own.
struct RefTarget {
    const std::type_info& type;
    /// Null when the type can't be made that way (components, scene objects, abstract types).
    std::unique_ptr<Object> (*make)() = nullptr;

    template <class T>
    static RefTarget Of() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T> &&
                      !std::is_base_of_v<Component, T> && !std::is_same_v<T, GameObject> &&
                      !std::is_same_v<T, Object>) {
            return {typeid(T), [] { return std::unique_ptr<Object>(new T()); }};
        } else {
            return {typeid(T), nullptr};
        }
    }
};

/// What a field holds, in broad strokes.
enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector,  // Vector2/3/4, Vector2Int/3Int, Quaternion, Color
    Enum,
    List,
    Struct,
    Reference,  // Ref<T>: a scene object, a component or an asset
    Event,      // PersistentEvent
    Other,      // a type another area taught reflection
};

/// Replaces a reference while a copied tree is rewired: returns the object to point
/// at instead, or null to keep the reference as it is.
using RefRemap = std::function<Object*(Object*)>;

/// Reads and writes references while fields go to or come from JSON. A reference is
/// written as an asset path ("Templates/Drops/Sword"), as {"id": N} naming an object
/// or component of the same file, or as null. The default context loads asset paths
/// through the asset hooks and refuses file ids; scene and template readers derive.
class RefContext {
public:
    virtual ~RefContext() = default;
    /// Null with `error` set when the value names nothing usable.
    virtual Object* Resolve(const nlohmann::json& value, const RefTarget& wanted,
                            std::string& error);
    /// JSON that names `target` in this context; null JSON when it can't be named.
    virtual nlohmann::json Name(const Object* target);

    /// The context used when a caller passes none.
    static RefContext& Default();

    /// Set by the resource loader: loads (or finds in its cache) the asset at a
    /// Resources-relative path, as something of `wanted` type where that matters.
    static inline std::function<Object*(std::string_view path, const RefTarget& wanted)>
        assetLoader;
    /// Set by the resource loader: the path of an asset it owns, empty otherwise.
    static inline std::function<std::string(const Object*)> assetPath;
};

// ---- value traits ------------------------------------------------------------------

/// How one value type goes to and from JSON and text. Specialise for new types;
/// the primary template covers enums and registered value structs.
template <class V, class Enable = void>
struct ValueTraits;

namespace reflection_detail {
std::string ShortTypeName(const std::type_info& type);
std::string VectorText(const float* values, int count);
bool ParseVector(std::string_view text, float* values, int count);
bool ParseInt64(std::string_view text, int64_t& out);
bool ParseBool(std::string_view text, bool& out);
bool ReadFloats(const nlohmann::json& j, float* values, int count, std::string& error);
const TypeInfo* StructType(const std::type_info& type);
nlohmann::json StructToJson(const TypeInfo& type, const void* value, RefContext& ctx);
bool StructFromJson(const TypeInfo& type, void* value, const nlohmann::json& j, RefContext& ctx,
                    std::string& error);
void StructRemap(const TypeInfo& type, void* value, const RefRemap& map);
std::string EnumName(const std::type_info& type, int64_t value, bool& found);
bool EnumValue(const std::type_info& type, std::string_view name, int64_t& out);
std::string EnumTypeName(const std::type_info& type);
void ReportMissingStruct(const std::type_info& type);
std::string StructName(const std::type_info& type);
std::string FloatText(double value, bool single);
bool ParseFloat(std::string_view text, double& out, bool single);
}  // namespace reflection_detail

template <>
struct ValueTraits<bool> {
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
        if (j.is_number_integer() || j.is_number_unsigned()) {
            if (j.is_number_unsigned()) {
                const auto u = j.get<uint64_t>();
                if (u <= static_cast<uint64_t>(std::numeric_limits<V>::max())) {
                    v = static_cast<V>(u);
                    return true;
                }
            } else {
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
        if (!reflection_detail::ParseInt64(t, s) || !InRange(s)) return false;
        v = static_cast<V>(s);
        return true;
    }

private:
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
    static const float* Data(const V& v) { return &v.x; }
    static float* Data(V& v) { return &v.x; }
    static nlohmann::json ToJson(const V& v, RefContext&) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(Data(v)[i]);
        return a;
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext&, std::string& error) {
        return ReadFloats(j, Data(v), N, error);
    }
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
    static std::string ShortName() { return "Quaternion"; }
};
/// JSON [r, g, b, a] (a optional) or "#RRGGBB[AA]".
template <>
struct ValueTraits<Color> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static std::string ShortName() { return "Color"; }
    static nlohmann::json ToJson(const Color& v, RefContext&) { return {v.r, v.g, v.b, v.a}; }
    static bool FromJson(Color& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const Color& v);
    static bool FromText(Color& v, std::string_view t);
};
template <>
struct ValueTraits<Vector2Int> {
    static constexpr FieldKind kind = FieldKind::Vector;
    static std::string ShortName() { return "Vector2Int"; }
    static nlohmann::json ToJson(const Vector2Int& v, RefContext&) { return {v.x, v.y}; }
    static bool FromJson(Vector2Int& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const Vector2Int& v);
    static bool FromText(Vector2Int& v, std::string_view t);
};
template <>
struct ValueTraits<Vector3Int> {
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
    static nlohmann::json ToJson(const LayerMask& v, RefContext&) { return v.value; }
    static bool FromJson(LayerMask& v, const nlohmann::json& j, RefContext&, std::string& error);
    static std::string ToText(const LayerMask& v) { return std::to_string(v.value); }
    static bool FromText(LayerMask& v, std::string_view t) {
        return ValueTraits<int>::FromText(v.value, t);
    }
};

/// References: by asset path, by file id, or null. A reference to a component that
/// is given as an object picks the object's first component of the wanted type.
template <class T>
struct ValueTraits<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::Reference;
    static std::string ShortName() { return reflection_detail::ShortTypeName(typeid(T)); }
    static nlohmann::json ToJson(const Ref<T>& v, RefContext& ctx) {
        const T* t = v.get();
        return t ? ctx.Name(t) : nlohmann::json();
    }
    static bool FromJson(Ref<T>& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        Object* o = ctx.Resolve(j, RefTarget::Of<T>(), error);
        if (!o) {
            if (error.empty()) error = "reference to nothing: " + j.dump();
            return false;
        }
        T* t = dynamic_cast<T*>(o);
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto go = dynamic_cast<GameObject*>(o); !t && go) t = go->GetComponent<T>();
        } else if constexpr (std::is_same_v<T, GameObject>) {
            if (auto c = dynamic_cast<Component*>(o); !t && c) t = c->gameObject();
        }
        if (!t) {
            error = j.dump() + " is not a " + ShortName();
            return false;
        }
        v = Ref<T>(t);
        return true;
    }
    static std::string ToText(const Ref<T>& v) {
        const T* t = v.get();
        return t ? static_cast<const Object*>(t)->name() : "null";
    }
    static bool FromText(Ref<T>&, std::string_view) { return false; }
    static void Remap(Ref<T>& v, const RefRemap& map) {
        T* t = v.get();
        if (!t) return;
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
    static std::string ShortName() { return ValueTraits<E>::ShortName() + "[]"; }
    static nlohmann::json ToJson(const V& v, RefContext& ctx) {
        nlohmann::json a = nlohmann::json::array();
        for (size_t i = 0; i < v.size(); ++i) {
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
        V out;
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            E e{};
            if (!ValueTraits<E>::FromJson(e, j[i], ctx, error)) {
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
        auto j = nlohmann::json::parse(t, nullptr, false);
        std::string error;
        return !j.is_discarded() && FromJson(v, j, RefContext::Default(), error);
    }
    static void Remap(V& v, const RefRemap& map) {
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
        std::string n = EnumName(typeid(V), static_cast<int64_t>(v), found);
        if (found) return n;
        return static_cast<int64_t>(v);
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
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
    static_assert(!std::is_base_of_v<Object, V>,
                  "objects, components and assets are held through Ref<T>");
    static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>,
                  "no ValueTraits for this type: register it as a value struct or specialise "
                  "ValueTraits");
    static constexpr FieldKind kind = FieldKind::Struct;
    static const TypeInfo& Type() {
        const TypeInfo* t = StructType(typeid(V));
        if (!t) ReportMissingStruct(typeid(V));
        return *t;
    }
    static std::string ShortName() { return StructName(typeid(V)); }
    static nlohmann::json ToJson(const V& v, RefContext& ctx) {
        return StructToJson(Type(), &v, ctx);
    }
    static bool FromJson(V& v, const nlohmann::json& j, RefContext& ctx, std::string& error) {
        return StructFromJson(Type(), &v, j, ctx, error);
    }
    static std::string ToText(const V& v) { return ToJson(v, RefContext::Default()).dump(); }
    static bool FromText(V& v, std::string_view t) {
        auto j = nlohmann::json::parse(t, nullptr, false);
        std::string error;
        return !j.is_discarded() && FromJson(v, j, RefContext::Default(), error);
    }
    static void Remap(V& v, const RefRemap& map) { StructRemap(Type(), &v, map); }
};
}  // namespace reflection_detail

/// Everything without a specialisation of its own: enums and registered value structs.
template <class V, class Enable>
struct ValueTraits : std::conditional_t<std::is_enum_v<V>, reflection_detail::EnumTraits<V>,
                                        reflection_detail::StructTraits<V>> {};

// ---- fields and types --------------------------------------------------------------

/// One data field of a registered type: a public member or a getter/setter pair.
/// The instance pointers below point at an object of the field's owner type (or of
/// a type derived from it, already cast to the owner); Reflection's Object-taking
/// helpers do that cast.
class FieldInfo {
public:
    const std::string& name() const { return name_; }
    FieldKind kind() const { return kind_; }
    /// "String", "Boolean", "Single", "Int32", "Vector2", "Vector3", ... ; lists add "[]".
    const std::string& typeName() const { return typeName_; }
    /// The C++ type the field holds.
    const std::type_info& valueType() const { return *valueType_; }
    const TypeInfo& owner() const { return *owner_; }

    nlohmann::json ToJson(const void* instance, RefContext& ctx) const {
        return ops_.toJson(instance, ctx);
    }
    /// On failure the field keeps its value and `error` says why.
    bool FromJson(void* instance, const nlohmann::json& value, RefContext& ctx,
                  std::string& error) const {
        return ops_.fromJson(instance, value, ctx, error);
    }
    std::string ToText(const void* instance) const { return ops_.toText(instance); }
    /// False (field unchanged) when the text doesn't read as the field's type.
    bool FromText(void* instance, std::string_view text) const {
        return ops_.fromText(instance, text);
    }
    /// Sets the field to its type's empty value (zero, empty text, null reference).
    void Clear(void* instance) const { ops_.clear(instance); }
    void Copy(void* to, const void* from) const { ops_.copy(to, from); }
    void Remap(void* instance, const RefRemap& map) const { ops_.remap(instance, map); }

    /// Typed access; asserts that V is the field's type.
    template <class V>
    V Get(const void* instance) const;
    template <class V>
    void Set(void* instance, const V& value) const;

    struct Ops {
        std::function<nlohmann::json(const void*, RefContext&)> toJson;
        std::function<bool(void*, const nlohmann::json&, RefContext&, std::string&)> fromJson;
        std::function<std::string(const void*)> toText;
        std::function<bool(void*, std::string_view)> fromText;
        std::function<void(void*)> clear;
        std::function<void(void*, const void*)> copy;
        std::function<void(void*, const RefRemap&)> remap;
        std::function<void(const void*, void*)> get;  // into a V
        std::function<void(void*, const void*)> set;  // from a V
    };
    FieldInfo(std::string name, FieldKind kind, std::string typeName, const std::type_info& value,
              const TypeInfo* owner, Ops ops)
        : name_(std::move(name)),
          kind_(kind),
          typeName_(std::move(typeName)),
          valueType_(&value),
          owner_(owner),
          ops_(std::move(ops)) {}

private:
    std::string name_;
    FieldKind kind_;
    std::string typeName_;
    const std::type_info* valueType_;
    const TypeInfo* owner_;
    Ops ops_;
};

/// A registered type: its short name, its base, its own fields and, for objects,
/// how to make one. Owned by the registry; lives for the whole run.
class TypeInfo {
public:
    /// Short name, without namespace ("BoxCollider").
    const std::string& name() const { return name_; }
    const std::type_info& type() const { return *type_; }
    /// The registered base, or null.
    const TypeInfo* base() const;
    /// This type or one derived from it.
    bool IsA(const TypeInfo& other) const;
    /// Derives from Object (a component or an asset) rather than being a value struct.
    bool isObject() const { return fromObject_ != nullptr; }
    bool isComponent() const { return isComponent_; }
    /// Has a public default constructor and is not abstract.
    bool canCreate() const { return static_cast<bool>(create_); }

    /// A new instance (components are not yet attached); null when it can't be made.
    std::unique_ptr<Object> Create() const { return create_ ? create_() : nullptr; }

    /// Fields declared by this type only, in registration order.
    const std::vector<FieldInfo>& ownFields() const { return fields_; }
    /// Base fields first, then this type's.
    std::vector<const FieldInfo*> AllFields() const;
    /// Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view name) const;

    /// `object`, which must be of this type, as the pointer this type's fields take.
    void* Cast(Object& object) const { return fromObject_(&object); }
    const void* Cast(const Object& object) const { return fromConstObject_(&object); }

private:
    template <class T>
    friend class Reflect;
    friend class Reflection;
    TypeInfo(std::string name, const std::type_info& type) : name_(std::move(name)), type_(&type) {}

    std::string name_;
    const std::type_info* type_;
    const std::type_info* baseType_ = nullptr;
    mutable const TypeInfo* base_ = nullptr;
    bool isComponent_ = false;
    std::function<std::unique_ptr<Object>()> create_;
    void* (*fromObject_)(Object*) = nullptr;
    const void* (*fromConstObject_)(const Object*) = nullptr;
    std::vector<FieldInfo> fields_;
};

/// The registry, and field access by name on live objects.
class Reflection {
public:
    /// By short name; null when unknown.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(const std::type_info& type);
    template <class T>
    static const TypeInfo* Of() {
        return Find(typeid(T));
    }
    /// The registered type of an object's dynamic type; null when it isn't registered.
    static const TypeInfo* TypeOf(const Object& object);
    /// Every registered type, sorted by name.
    static std::vector<const TypeInfo*> AllTypes();

    /// A component by type name, not yet attached (scene files). Null, with the
    /// reason logged, when the name is unknown or isn't a creatable component.
    static std::unique_ptr<Component> CreateComponent(std::string_view typeName);

    /// Fields of the object's type, base types first (empty when unregistered).
    static std::vector<const FieldInfo*> FieldsOf(const Object& object);
    static const FieldInfo* FindField(const Object& object, std::string_view field);

    /// Null JSON when the object has no such field.
    static nlohmann::json GetJson(const Object& object, std::string_view field,
                                  RefContext& ctx = RefContext::Default());
    /// False, with `error` set (when given), when there is no such field or the value
    /// doesn't fit; the field is unchanged then.
    static bool SetJson(Object& object, std::string_view field, const nlohmann::json& value,
                        std::string* error = nullptr, RefContext& ctx = RefContext::Default());
    /// The text form ("True", "1.5", "(1.0, 2.0, 3.0)"); empty when there is no such field.
    static std::string GetText(const Object& object, std::string_view field);
    static bool SetText(Object& object, std::string_view field, std::string_view text);

    /// Copies every registered field of `from` into `to` (same dynamic type).
    static void CopyFields(Object& to, const Object& from);
    /// Rewrites every reference held in the object's registered fields.
    static void RemapReferences(Object& object, const RefRemap& map);

    /// For ROLVEX_REFLECT_ENUM / ReflectEnum.
    static void RegisterEnum(const std::type_info& type, std::string name,
                             std::vector<std::pair<std::string, int64_t>> values);
    /// Names of a registered enum's values in registration order; empty when unknown.
    static std::vector<std::pair<std::string, int64_t>> EnumValues(const std::type_info& type);

private:
    template <class T>
    friend class Reflect;
    static TypeInfo& Declare(std::string name, const std::type_info& type);
};

// ---- registration ------------------------------------------------------------------

namespace reflection_detail {
template <class V>
constexpr bool HasRemap = requires(V& v, const RefRemap& m) {
    ValueTraits<V>::Remap(v, m);
};

template <class V, class Get, class Set>
FieldInfo::Ops MakeOps(Get get, Set set) {
    // get(const void*) -> V (by value or reference); set(void*, const V&).
    FieldInfo::Ops ops;
    ops.toJson = [get](const void* o, RefContext& ctx) {
        return ValueTraits<V>::ToJson(get(o), ctx);
    };
    ops.fromJson = [get, set](void* o, const nlohmann::json& j, RefContext& ctx,
                              std::string& error) {
        V v = get(o);
        if (!ValueTraits<V>::FromJson(v, j, ctx, error)) return false;
        set(o, v);
        return true;
    };
    ops.toText = [get](const void* o) { return ValueTraits<V>::ToText(get(o)); };
    ops.fromText = [get, set](void* o, std::string_view t) {
        V v = get(o);
        if (!ValueTraits<V>::FromText(v, t)) return false;
        set(o, v);
        return true;
    };
    ops.clear = [set](void* o) { set(o, V{}); };
    ops.copy = [get, set](void* to, const void* from) { set(to, V(get(from))); };
    if constexpr (HasRemap<V>) {
        ops.remap = [get, set](void* o, const RefRemap& map) {
            // Written back only when a reference moved: a property's setter may rebuild
            // state (clip tables, bindings) that the copy has just been given.
            bool moved = false;
            const RefRemap watched = [&map, &moved](Object* from) {
                Object* to = map(from);
                if (to && to != from) moved = true;
                return to;
            };
            V v = get(o);
            ValueTraits<V>::Remap(v, watched);
            if (moved) set(o, v);
        };
    } else {
        ops.remap = [](void*, const RefRemap&) {};
    }
    ops.get = [get](const void* o, void* out) { *static_cast<V*>(out) = get(o); };
    ops.set = [set](void* o, const void* in) { set(o, *static_cast<const V*>(in)); };
    return ops;
}

template <class V>
struct Unwrap {
    using type = std::remove_cvref_t<V>;
};
}  // namespace reflection_detail

/// Registers T (see the top of this file). Keep the returned builder in a static.
template <class T>
class Reflect {
public:
    explicit Reflect(std::string name) : type_(&Reflection::Declare(std::move(name), typeid(T))) {
        if constexpr (std::is_base_of_v<Object, T>) {
            type_->fromObject_ = [](Object* o) -> void* { return static_cast<T*>(o); };
            type_->fromConstObject_ = [](const Object* o) -> const void* {
                return static_cast<const T*>(o);
            };
            type_->isComponent_ = std::is_base_of_v<Component, T>;
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                type_->create_ = [] { return std::unique_ptr<Object>(new T()); };
            }
        }
    }

    template <class B>
    Reflect& Base() {
        if constexpr (!std::is_void_v<B>) {
            static_assert(std::is_base_of_v<B, T>, "Base<B>() names a base class of the type");
            type_->baseType_ = &typeid(B);
        }
        return *this;
    }

    /// A public data member (of T or of one of its bases).
    template <class V, class C>
    Reflect& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member belongs to another type");
        using Value = std::remove_cv_t<V>;
        auto get = [member](const void* o) -> const Value& {
            return static_cast<const T*>(o)->*member;
        };
        auto set = [member](void* o, const Value& v) { static_cast<T*>(o)->*member = v; };
        return Add<Value>(std::move(name), reflection_detail::MakeOps<Value>(get, set));
    }

    /// A value behind a getter and a setter (engine components with private state).
    template <class G, class S>
    Reflect& Property(std::string name, G getter, S setter) {
        using Value = typename reflection_detail::Unwrap<decltype((std::declval<const T&>().*
                                                                   getter)())>::type;
        auto get = [getter](const void* o) -> Value {
            return (static_cast<const T*>(o)->*getter)();
        };
        auto set = [setter](void* o, const Value& v) { (static_cast<T*>(o)->*setter)(v); };
        return Add<Value>(std::move(name), reflection_detail::MakeOps<Value>(get, set));
    }

    const TypeInfo& type() const { return *type_; }

private:
    template <class Value>
    Reflect& Add(std::string name, FieldInfo::Ops ops) {
        type_->fields_.emplace_back(std::move(name), ValueTraits<Value>::kind,
                                    ValueTraits<Value>::ShortName(), typeid(Value), type_,
                                    std::move(ops));
        return *this;
    }
    TypeInfo* type_;
};

/// Registers an enum's value names (JSON and text use them).
template <class E>
bool ReflectEnum(std::string name, std::initializer_list<std::pair<const char*, E>> values) {
    static_assert(std::is_enum_v<E>);
    std::vector<std::pair<std::string, int64_t>> list;
    for (const auto& [n, v] : values)
        list.emplace_back(n, static_cast<int64_t>(v));
    Reflection::RegisterEnum(typeid(E), std::move(name), std::move(list));
    return true;
}

// ---- templates ---------------------------------------------------------------------

template <class V>
V FieldInfo::Get(const void* instance) const {
    assert(*valueType_ == typeid(V) && "FieldInfo::Get with the wrong value type");
    V out{};
    ops_.get(instance, &out);
    return out;
}

template <class V>
void FieldInfo::Set(void* instance, const V& value) const {
    assert(*valueType_ == typeid(V) && "FieldInfo::Set with the wrong value type");
    ops_.set(instance, &value);
}

}  // namespace engine

// ---- macros ------------------------------------------------------------------------

#define ROLVEX_REFLECT_CAT2(a, b) a##b
#define ROLVEX_REFLECT_CAT(a, b) ROLVEX_REFLECT_CAT2(a, b)

// Applies ROLVEX_REFLECT_ONE_FIELD to every field name (up to 64 fields per call).
#define ROLVEX_REFLECT_PARENS ()
#define ROLVEX_REFLECT_EXPAND(...) \
    ROLVEX_REFLECT_EXPAND4(ROLVEX_REFLECT_EXPAND4(ROLVEX_REFLECT_EXPAND4(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND4(...) \
    ROLVEX_REFLECT_EXPAND3(ROLVEX_REFLECT_EXPAND3(ROLVEX_REFLECT_EXPAND3(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND3(...) \
    ROLVEX_REFLECT_EXPAND2(ROLVEX_REFLECT_EXPAND2(ROLVEX_REFLECT_EXPAND2(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND2(...) \
    ROLVEX_REFLECT_EXPAND1(ROLVEX_REFLECT_EXPAND1(ROLVEX_REFLECT_EXPAND1(__VA_ARGS__)))
#define ROLVEX_REFLECT_EXPAND1(...) __VA_ARGS__
#define ROLVEX_REFLECT_FIELDS(Type, ...) \
    __VA_OPT__(ROLVEX_REFLECT_EXPAND(ROLVEX_REFLECT_FIELDS_STEP(Type, __VA_ARGS__)))
#define ROLVEX_REFLECT_FIELDS_STEP(Type, field, ...) \
    .Field(#field, &Type::field)                     \
        __VA_OPT__(ROLVEX_REFLECT_FIELDS_AGAIN ROLVEX_REFLECT_PARENS(Type, __VA_ARGS__))
#define ROLVEX_REFLECT_FIELDS_AGAIN() ROLVEX_REFLECT_FIELDS_STEP

/// Registers Type with its short name, its registered base (void for none) and its
/// public data fields. Use once, at namespace scope, in the type's .cpp.
#define ROLVEX_REFLECT(Type, BaseType, ...)                                                  \
    [[maybe_unused]] static const ::engine::Reflect<Type> ROLVEX_REFLECT_CAT(rolvexReflect_, \
                                                                             __LINE__) =     \
        ::engine::Reflect<Type>(::engine::reflection_detail::ShortTypeName(typeid(Type)))    \
            .Base<BaseType>() ROLVEX_REFLECT_FIELDS(Type, __VA_ARGS__)

#define ROLVEX_REFLECT_ENUM_ONE(Type, value) {#value, Type::value},
#define ROLVEX_REFLECT_ENUM_VALUES(Type, ...) \
    __VA_OPT__(ROLVEX_REFLECT_EXPAND(ROLVEX_REFLECT_ENUM_STEP(Type, __VA_ARGS__)))
#define ROLVEX_REFLECT_ENUM_STEP(Type, value, ...) \
    ROLVEX_REFLECT_ENUM_ONE(Type, value)           \
    __VA_OPT__(ROLVEX_REFLECT_ENUM_AGAIN ROLVEX_REFLECT_PARENS(Type, __VA_ARGS__))
#define ROLVEX_REFLECT_ENUM_AGAIN() ROLVEX_REFLECT_ENUM_STEP

/// Registers an enum's values by name: ROLVEX_REFLECT_ENUM(DoorState, Open, Closed).
#define ROLVEX_REFLECT_ENUM(Type, ...)                                                        \
    [[maybe_unused]] static const bool ROLVEX_REFLECT_CAT(rolvexReflectEnum_, __LINE__) =     \
        ::engine::ReflectEnum<Type>(::engine::reflection_detail::ShortTypeName(typeid(Type)), \
                                    {ROLVEX_REFLECT_ENUM_VALUES(Type, __VA_ARGS__)})
