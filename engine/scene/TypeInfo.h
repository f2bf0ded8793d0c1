#pragma once

// The description of a registered type: its fields (name, kind, how to read and
// write them) and its place among the registered types. The registry that finds
// them is engine/scene/Reflection.h; types register through engine/scene/Reflect.h.

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Object.h"
#include "engine/scene/RefContext.h"
#include "engine/scene/ValueTraits.h"

namespace engine {

class TypeInfo;

namespace reflection_detail {
TypeInfo& DeclareType(std::string name, const std::type_info& type);
}  // namespace reflection_detail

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
    friend TypeInfo& reflection_detail::DeclareType(std::string name, const std::type_info& type);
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
