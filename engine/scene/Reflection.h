#pragma once

// The registry of reflected types, and field access by name on live objects:
// Reflection::Find("BoxCollider"), Reflection::TypeOf(obj), FieldsOf(obj) (bases
// first), Get/SetText(obj, "size") with the text forms "True", "1.5",
// "(1.0, 2.0, 3.0)", Get/SetJson, CreateComponent("BoxCollider"), CopyFields and
// RemapReferences (what Instantiate does). FieldInfo::typeName() gives the short
// names "String", "Boolean", "Single", "Int32", "Vector2", "Vector3", ...
//
// Types register in their own .cpp through engine/scene/Reflect.h, which this
// header brings along for code that both registers and looks types up; a .cpp
// that only registers includes Reflect.h alone, so changes to the registry
// don't rebuild it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Object.h"
#include "engine/scene/RefContext.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/TypeInfo.h"

namespace engine {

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

    /// What ROLVEX_REFLECT_ENUM / ReflectEnum do, for value lists made at run time.
    static void RegisterEnum(const std::type_info& type, std::string name,
                             std::vector<std::pair<std::string, int64_t>> values);
    /// Names of a registered enum's values in registration order; empty when unknown.
    static std::vector<std::pair<std::string, int64_t>> EnumValues(const std::type_info& type);
};

}  // namespace engine
