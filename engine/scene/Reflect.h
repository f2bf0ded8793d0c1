#pragma once

// Registering with reflection: the type names and data fields of components, data
// assets and value structs. Scene and template files, Instantiate and the
// world-state save all work through it, so every type that appears in data
// registers here — once, in its .cpp:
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
// and PersistentEvent (include engine/scene/PersistentEventTraits.h for those).
// Another area adds a value type by specialising ValueTraits<T> (see
// engine/scene/ValueTraits.h).
//
// Registration runs during static start-up in any order; bases are resolved on
// first use. Types must be registered before the first scene or asset is read.
// The registry that finds them again is engine/scene/Reflection.h.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/ReflectMacros.h"
#include "engine/scene/TypeInfo.h"
#include "engine/scene/ValueTraits.h"

namespace engine {

namespace reflection_detail {
/// Registers a type under `name`, or finds it when it is registered already.
TypeInfo& DeclareType(std::string name, const std::type_info& type);
/// Registers an enum's value names (Reflection::RegisterEnum).
void DeclareEnum(const std::type_info& type, std::string name,
                 std::vector<std::pair<std::string, int64_t>> values);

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
    explicit Reflect(std::string name)
        : type_(&reflection_detail::DeclareType(std::move(name), typeid(T))) {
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
    reflection_detail::DeclareEnum(typeid(E), std::move(name), std::move(list));
    return true;
}

}  // namespace engine
