/*
 * Keeps the process-wide tables of reflected types and enums, and reads, writes, copies and remaps
 * fields by name through them. Type lookups by name or type_index first make sure the engine's own
 * types are declared, then search the tables. Calls on a live object go from its dynamic type to a
 * field description, then cast the object to the type that owns the field before touching it. The
 * struct helpers apply the same descriptions to plain values, without that cast. A type has to be
 * declared before the first lookup that needs it.
 */
#include "engine/scene/Reflection.h"

#include <cassert>
#include <cstdlib>
#include <map>
#include <typeindex>
#include <unordered_map>

#include "engine/base/Debug.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    // Points into the TypeInfo objects owned by byType, which sit on the heap and so stay put when
    // that table rehashes. The transparent std::less<> lets Find search with a string_view without
    // building a string, and the ordering gives AllTypes its sorted result.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    struct Enum {
        std::string name;
        std::vector<std::pair<std::string, int64_t>> values;
    };
    std::unordered_map<std::type_index, Enum> enums;
};

Registry& registry() {
    // Function-local: registrars of other files run during static start-up.
    static Registry r;
    return r;
}

// Null for an enum that was not declared. The callers then fall back to an empty result, false or
// the short type name.
const Registry::Enum* FindEnum(const std::type_info& type) {
    const auto& enums = registry().enums;
    auto it = enums.find(std::type_index(type));
    return it == enums.end() ? nullptr : &it->second;
}

// The engine's own types, registered on first use of the registry so that every
// program that reflects has them whatever the order of static start-up.
bool RegisterEngineTypes() {
    Reflect<Component>("Component");
    Reflect<SwitchableComponent>("SwitchableComponent")
        .Base<Component>()
        .Property("enabled", &SwitchableComponent::enabled, &SwitchableComponent::SetEnabled);
    Reflect<Behaviour>("Behaviour").Base<SwitchableComponent>();
    // The properties name setters, so a write by field name takes the same path as a call from
    // code.
    Reflect<Transform>("Transform")
        .Base<Component>()
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
    return true;
}

// The static's initialiser runs the registration once. DeclareType works on registry() directly
// instead of calling Find, because coming back here during registration would re-enter that
// initialiser, which is undefined.
void EnsureEngineTypes() {
    static const bool done = RegisterEngineTypes();
    (void)done;
}

}  // namespace

// ---- value structs and enums, by the registry ----------------------------------------

namespace reflection_detail {

// A registered object type is refused as well, so callers can treat a non-null result as a plain
// value type.
const TypeInfo* StructType(const std::type_info& type) {
    const TypeInfo* t = Reflection::Find(type);
    return t && !t->isObject() ? t : nullptr;
}

std::string StructName(const std::type_info& type) {
    const TypeInfo* t = StructType(type);
    return t ? t->name() : ShortTypeName(type);
}

// Does not return. The log line comes first so that the type's name is seen whether the assert or,
// in builds without asserts, the abort ends the program.
void ReportMissingStruct(const std::type_info& type) {
    Debug::LogError("Value struct " + ShortTypeName(type) +
                    " is used in a field but not registered");
    assert(false && "register value structs before reading fields of their type");
    std::abort();
}

nlohmann::json StructToJson(const TypeInfo& type, const void* value, RefContext& ctx) {
    nlohmann::json out = nlohmann::json::object();
    // AllFields puts base fields first, so where a derived field reuses a base field's name the
    // derived value is the one that stays in the object. FindField picks the same one when reading
    // back.
    for (const FieldInfo* f : type.AllFields())
        out[f->name()] = f->ToJson(value, ctx);
    return out;
}

// Applies the keys in turn, straight to the value. Fields without a key keep what they held, so an
// empty object succeeds and changes nothing. An unknown key is an error, and the keys handled
// before a bad one are already stored when false is returned.
bool StructFromJson(const TypeInfo& type, void* value, const nlohmann::json& j, RefContext& ctx,
                    std::string& error) {
    if (!j.is_object()) {
        error = "expected an object of " + type.name() + " fields";
        return false;
    }
    for (const auto& [key, v] : j.items()) {
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            error = type.name() + " has no field '" + key + "'";
            return false;
        }
        if (!f->FromJson(value, v, ctx, error)) {
            // Puts the key in front of the inner message, so a failure in field y of a struct held
            // in field x reads "x: y: ...".
            error = key + ": " + error;
            return false;
        }
    }
    return true;
}

void StructRemap(const TypeInfo& type, void* value, const RefRemap& map) {
    for (const FieldInfo* f : type.AllFields())
        f->Remap(value, map);
}

std::string EnumName(const std::type_info& type, int64_t value, bool& found) {
    const Registry::Enum* e = FindEnum(type);
    found = false;
    if (!e) return {};
    // With two names for one value, the one registered first is returned. The found flag is what
    // tells a missing value from a result.
    for (const auto& [name, v] : e->values) {
        if (v == value) {
            found = true;
            return name;
        }
    }
    return {};
}

bool EnumValue(const std::type_info& type, std::string_view name, int64_t& out) {
    const Registry::Enum* e = FindEnum(type);
    if (!e) return false;
    // Only the name passed in is trimmed. The comparison is exact, including case, and out is left
    // alone when nothing matches.
    name = Trim(name);
    for (const auto& [n, v] : e->values) {
        if (n == name) {
            out = v;
            return true;
        }
    }
    return false;
}

std::string EnumTypeName(const std::type_info& type) {
    const Registry::Enum* e = FindEnum(type);
    return e ? e->name : ShortTypeName(type);
}

}  // namespace reflection_detail

// ---- types ---------------------------------------------------------------------------

const TypeInfo* TypeInfo::base() const {
    // The base is looked up on demand rather than at registration, so a derived type may be
    // declared before its base. A hit is cached; a miss returns null and is tried again on the
    // next call.
    if (!base_ && baseType_) base_ = Reflection::Find(*baseType_);
    return base_;
}

// Comparing addresses is enough because DeclareType makes one TypeInfo per type. A type counts as
// being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        if (t == &other) return true;
    }
    return false;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base())
        chain.push_back(t);
    std::vector<const FieldInfo*> out;
    // The chain was gathered from derived to base, so walking it backwards gives base fields
    // first. For Behaviour it holds Behaviour, SwitchableComponent, Component, and the output
    // starts with the fields of Component.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const FieldInfo& f : (*it)->fields_)
            out.push_back(&f);
    }
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // Searches from the most derived type down to the root, so a derived field hides a base field
    // of the same name.
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (const FieldInfo& f : t->fields_) {
            if (f.name() == name) return &f;
        }
    }
    return nullptr;
}

// ---- registry ------------------------------------------------------------------------

TypeInfo& reflection_detail::DeclareType(std::string name, const std::type_info& type) {
    Registry& r = registry();
    // Indexing creates an empty slot for a new type. A filled slot means a repeated registration,
    // which gets the existing TypeInfo back, fields included.
    auto& slot = r.byType[std::type_index(type)];
    if (slot) {
        assert(slot->name() == name && "a type is registered twice under different names");
        return *slot;
    }
    auto clash = r.byName.find(name);
    assert(clash == r.byName.end() && "two types are registered under one name");
    (void)clash;
    // Uses name by copy, because the next line still has to move it into the byName key.
    slot.reset(new TypeInfo(name, type));
    r.byName[std::move(name)] = slot.get();
    return *slot;
}

void reflection_detail::DeclareEnum(const std::type_info& type, std::string name,
                                    std::vector<std::pair<std::string, int64_t>> values) {
    // Declaring an enum again replaces its name and values, unlike DeclareType, which keeps the
    // first entry.
    registry().enums[std::type_index(type)] = {std::move(name), std::move(values)};
}

const TypeInfo* Reflection::Find(std::string_view name) {
    EnsureEngineTypes();
    const auto& byName = registry().byName;
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const TypeInfo* Reflection::Find(const std::type_info& type) {
    EnsureEngineTypes();
    const auto& byType = registry().byType;
    auto it = byType.find(std::type_index(type));
    return it == byType.end() ? nullptr : it->second.get();
}

const TypeInfo* Reflection::TypeOf(const Object& object) {
    // typeid on a reference gives the dynamic type. There is no fall-back to a base: an
    // unregistered subclass of a registered type yields null.
    return Find(typeid(object));
}

std::vector<const TypeInfo*> Reflection::AllTypes() {
    EnsureEngineTypes();
    std::vector<const TypeInfo*> out;
    for (const auto& [name, t] : registry().byName)
        out.push_back(t);
    return out;
}

std::unique_ptr<Component> Reflection::CreateComponent(std::string_view typeName) {
    const TypeInfo* t = Find(typeName);
    if (!t) {
        Debug::LogError("Unknown component type '" + std::string(typeName) + "'");
        return nullptr;
    }
    // The isComponent test is also what makes the unchecked static_cast below valid.
    if (!t->isComponent() || !t->canCreate()) {
        Debug::LogError("'" + std::string(typeName) + "' is not a component that can be created");
        return nullptr;
    }
    std::unique_ptr<Object> made = t->Create();
    return std::unique_ptr<Component>(static_cast<Component*>(made.release()));
}

std::vector<const FieldInfo*> Reflection::FieldsOf(const Object& object) {
    const TypeInfo* t = TypeOf(object);
    return t ? t->AllFields() : std::vector<const FieldInfo*>{};
}

const FieldInfo* Reflection::FindField(const Object& object, std::string_view field) {
    const TypeInfo* t = TypeOf(object);
    return t ? t->FindField(field) : nullptr;
}

nlohmann::json Reflection::GetJson(const Object& object, std::string_view field, RefContext& ctx) {
    const FieldInfo* f = FindField(object, field);
    // An inherited field belongs to a base type, and its accessors expect the address of that base
    // part, hence the cast to the owner and not to the object's own type.
    return f ? f->ToJson(f->owner().Cast(object), ctx) : nlohmann::json();
}

bool Reflection::SetJson(Object& object, std::string_view field, const nlohmann::json& value,
                         std::string* error, RefContext& ctx) {
    std::string why;
    const FieldInfo* f = FindField(object, field);
    bool ok = false;
    if (!f) {
        why = "no field '" + std::string(field) + "'";
    } else {
        ok = f->FromJson(f->owner().Cast(object), value, ctx, why);
    }
    // Written on success too, so text left from an earlier call does not linger in the caller's
    // string.
    if (error) *error = why;
    return ok;
}

std::string Reflection::GetText(const Object& object, std::string_view field) {
    const FieldInfo* f = FindField(object, field);
    return f ? f->ToText(f->owner().Cast(object)) : std::string();
}

bool Reflection::SetText(Object& object, std::string_view field, std::string_view text) {
    const FieldInfo* f = FindField(object, field);
    return f && f->FromText(f->owner().Cast(object), text);
}

void Reflection::CopyFields(Object& to, const Object& from) {
    const TypeInfo* t = TypeOf(from);
    // The field list comes from the source alone, so both objects must share one dynamic type for
    // the casts on the target to hold.
    assert(t && TypeOf(to) == t && "CopyFields between objects of one registered type");
    if (!t) return;
    for (const FieldInfo* f : t->AllFields())
        f->Copy(f->owner().Cast(to), f->owner().Cast(from));
}

void Reflection::RemapReferences(Object& object, const RefRemap& map) {
    const TypeInfo* t = TypeOf(object);
    if (!t) return;
    for (const FieldInfo* f : t->AllFields())
        f->Remap(f->owner().Cast(object), map);
}

void Reflection::RegisterEnum(const std::type_info& type, std::string name,
                              std::vector<std::pair<std::string, int64_t>> values) {
    reflection_detail::DeclareEnum(type, std::move(name), std::move(values));
}

std::vector<std::pair<std::string, int64_t>> Reflection::EnumValues(const std::type_info& type) {
    const Registry::Enum* e = FindEnum(type);
    return e ? e->values : std::vector<std::pair<std::string, int64_t>>{};
}

}  // namespace engine
