#include "engine/scene/Reflection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/base/Debug.h"
#include "engine/math/AsciiText.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Transform.h"

namespace engine {
namespace {

struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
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

std::string_view Trim(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    return t;
}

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
    Reflect<Transform>("Transform")
        .Base<Component>()
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
    return true;
}

void EnsureEngineTypes() {
    static const bool done = RegisterEngineTypes();
    (void)done;
}

}  // namespace

// ---- references --------------------------------------------------------------------

Object* RefContext::Resolve(const nlohmann::json& value, const RefTarget& wanted,
                            std::string& error) {
    if (value.is_string()) {
        if (!assetLoader) {
            error = "no asset loader to resolve '" + value.get<std::string>() + "'";
            return nullptr;
        }
        Object* found = assetLoader(value.get<std::string>(), wanted);
        if (!found) error = "no asset at '" + value.get<std::string>() + "'";
        return found;
    }
    error = "object references (" + value.dump() + ") only resolve inside a scene or template";
    return nullptr;
}

nlohmann::json RefContext::Name(const Object* target) {
    if (target && assetPath) {
        std::string path = assetPath(target);
        if (!path.empty()) return path;
    }
    return nullptr;
}

RefContext& RefContext::Default() {
    static RefContext context;
    return context;
}

// ---- value helpers -----------------------------------------------------------------

namespace reflection_detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    // Drop template arguments' namespaces too crude to matter; keep the last name.
    const auto angle = full.find('<');
    const auto head = full.substr(0, angle);
    const auto colon = head.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string VectorText(const float* values, int count) {
    // One decimal with halves away from zero; "-0.0" reads as plain "0.0".
    std::string out = "(";
    for (int i = 0; i < count; ++i) {
        if (i) out += ", ";
        const double v = values[i];
        if (!std::isfinite(v)) {
            out += FloatToText(values[i]);
            continue;
        }
        const double tenths = std::round(v * 10.0);
        const bool negative = tenths < 0;
        const double mag = std::fabs(tenths);
        const auto whole = static_cast<long long>(mag / 10.0);
        const auto frac = static_cast<int>(mag - static_cast<double>(whole) * 10.0);
        if (negative && mag > 0) out += '-';
        out += std::to_string(whole) + "." + std::to_string(frac);
    }
    return out + ")";
}

bool ParseVector(std::string_view text, float* values, int count) {
    // "(1.5, 2, 3)": the first part between brackets, split at commas.
    std::string_view inner = text;
    while (!inner.empty() && (inner.front() == '(' || inner.front() == ')'))
        inner.remove_prefix(1);
    inner = inner.substr(0, std::min(inner.find('('), inner.find(')')));
    std::vector<std::string_view> parts;
    while (!inner.empty()) {
        const auto comma = inner.find(',');
        std::string_view part = inner.substr(0, comma);
        if (!part.empty()) parts.push_back(Trim(part));
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    if (static_cast<int>(parts.size()) < count) return false;
    float parsed[4] = {};
    for (int i = 0; i < count; ++i) {
        if (!TextToFloat(parts[static_cast<size_t>(i)], parsed[i])) return false;
    }
    std::copy(parsed, parsed + count, values);
    return true;
}

bool ParseInt64(std::string_view text, int64_t& out) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool ParseBool(std::string_view text, bool& out) {
    text = Trim(text);
    if (AsciiEqualsIgnoreCase(text, "true")) {
        out = true;
        return true;
    }
    if (AsciiEqualsIgnoreCase(text, "false")) {
        out = false;
        return true;
    }
    return false;
}

std::string FloatText(double value, bool single) {
    if (single) return FloatToText(static_cast<float>(value));
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

bool ParseFloat(std::string_view text, double& out, bool single) {
    text = Trim(text);
    float f = 0;
    if (!TextToFloat(text, f)) return false;  // accepts the spellings; precision below
    if (single) {
        out = f;
        return true;
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    out = (ec == std::errc() && end == text.data() + text.size()) ? d : f;
    return true;
}

bool ReadFloats(const nlohmann::json& j, float* values, int count, std::string& error) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        error = "expected a list of " + std::to_string(count) + " numbers";
        return false;
    }
    float parsed[4] = {};
    for (int i = 0; i < count; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            error = "expected a list of " + std::to_string(count) + " numbers";
            return false;
        }
        parsed[i] = j[static_cast<size_t>(i)].get<float>();
    }
    std::copy(parsed, parsed + count, values);
    return true;
}

const TypeInfo* StructType(const std::type_info& type) {
    const TypeInfo* t = Reflection::Find(type);
    return t && !t->isObject() ? t : nullptr;
}

std::string StructName(const std::type_info& type) {
    const TypeInfo* t = StructType(type);
    return t ? t->name() : ShortTypeName(type);
}

void ReportMissingStruct(const std::type_info& type) {
    Debug::LogError("Value struct " + ShortTypeName(type) +
                    " is used in a field but not registered");
    assert(false && "register value structs before reading fields of their type");
    std::abort();
}

nlohmann::json StructToJson(const TypeInfo& type, const void* value, RefContext& ctx) {
    nlohmann::json out = nlohmann::json::object();
    for (const FieldInfo* f : type.AllFields())
        out[f->name()] = f->ToJson(value, ctx);
    return out;
}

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

// ---- colour and integer vectors ------------------------------------------------------

bool ValueTraits<Color>::FromJson(Color& v, const nlohmann::json& j, RefContext&,
                                  std::string& error) {
    if (j.is_string()) {
        Color c;
        if (!ColorUtility::TryParseHtmlString(j.get<std::string>(), c)) {
            error = "'" + j.get<std::string>() + "' is not a colour";
            return false;
        }
        v = c;
        return true;
    }
    if (j.is_array() && j.size() == 3) {
        float rgb[3];
        if (!reflection_detail::ReadFloats(j, rgb, 3, error)) return false;
        v = Color(rgb[0], rgb[1], rgb[2], 1);
        return true;
    }
    float rgba[4];
    if (!reflection_detail::ReadFloats(j, rgba, 4, error)) {
        error = "expected [r, g, b], [r, g, b, a] or \"#RRGGBB\"";
        return false;
    }
    v = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

std::string ValueTraits<Color>::ToText(const Color& v) {
    return "RGBA(" + FloatToText(v.r) + ", " + FloatToText(v.g) + ", " + FloatToText(v.b) + ", " +
           FloatToText(v.a) + ")";
}

bool ValueTraits<Color>::FromText(Color& v, std::string_view t) {
    float c[4];
    std::string_view inner = t;
    if (inner.substr(0, 4) == "RGBA") inner.remove_prefix(4);
    if (!reflection_detail::ParseVector(inner, c, 4)) return false;
    v = Color(c[0], c[1], c[2], c[3]);
    return true;
}

namespace {
bool ReadInts(const nlohmann::json& j, int* out, int count, std::string& error) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        error = "expected a list of " + std::to_string(count) + " whole numbers";
        return false;
    }
    int parsed[3] = {};
    for (int i = 0; i < count; ++i) {
        if (!ValueTraits<int>::FromJson(parsed[i], j[static_cast<size_t>(i)], RefContext::Default(),
                                        error))
            return false;
    }
    std::copy(parsed, parsed + count, out);
    return true;
}

bool ParseInts(std::string_view t, int* out, int count) {
    float f[3];
    if (!reflection_detail::ParseVector(t, f, count)) return false;
    for (int i = 0; i < count; ++i) {
        if (f[i] != std::floor(f[i]) || std::fabs(f[i]) > 2.1e9f) return false;
        out[i] = static_cast<int>(f[i]);
    }
    return true;
}
}  // namespace

bool ValueTraits<Vector2Int>::FromJson(Vector2Int& v, const nlohmann::json& j, RefContext&,
                                       std::string& error) {
    int c[2];
    if (!ReadInts(j, c, 2, error)) return false;
    v = Vector2Int(c[0], c[1]);
    return true;
}
std::string ValueTraits<Vector2Int>::ToText(const Vector2Int& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}
bool ValueTraits<Vector2Int>::FromText(Vector2Int& v, std::string_view t) {
    int c[2];
    if (!ParseInts(t, c, 2)) return false;
    v = Vector2Int(c[0], c[1]);
    return true;
}

bool ValueTraits<Vector3Int>::FromJson(Vector3Int& v, const nlohmann::json& j, RefContext&,
                                       std::string& error) {
    int c[3];
    if (!ReadInts(j, c, 3, error)) return false;
    v = Vector3Int(c[0], c[1], c[2]);
    return true;
}
std::string ValueTraits<Vector3Int>::ToText(const Vector3Int& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ")";
}
bool ValueTraits<Vector3Int>::FromText(Vector3Int& v, std::string_view t) {
    int c[3];
    if (!ParseInts(t, c, 3)) return false;
    v = Vector3Int(c[0], c[1], c[2]);
    return true;
}

bool ValueTraits<LayerMask>::FromJson(LayerMask& v, const nlohmann::json& j, RefContext& ctx,
                                      std::string& error) {
    if (j.is_array()) {
        int bits = 0;
        for (const auto& name : j) {
            const int layer =
                name.is_string() ? LayerMask::NameToLayer(name.get<std::string>()) : -1;
            if (layer < 0) {
                error = "unknown layer " + name.dump();
                return false;
            }
            bits |= 1 << layer;
        }
        v.value = bits;
        return true;
    }
    return ValueTraits<int>::FromJson(v.value, j, ctx, error);
}

// ---- types ---------------------------------------------------------------------------

const TypeInfo* TypeInfo::base() const {
    if (!base_ && baseType_) base_ = Reflection::Find(*baseType_);
    return base_;
}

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
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const FieldInfo& f : (*it)->fields_)
            out.push_back(&f);
    }
    return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base()) {
        for (const FieldInfo& f : t->fields_) {
            if (f.name() == name) return &f;
        }
    }
    return nullptr;
}

// ---- registry ------------------------------------------------------------------------

TypeInfo& Reflection::Declare(std::string name, const std::type_info& type) {
    Registry& r = registry();
    auto& slot = r.byType[std::type_index(type)];
    if (slot) {
        assert(slot->name() == name && "a type is registered twice under different names");
        return *slot;
    }
    auto clash = r.byName.find(name);
    assert(clash == r.byName.end() && "two types are registered under one name");
    (void)clash;
    slot.reset(new TypeInfo(name, type));
    r.byName[std::move(name)] = slot.get();
    return *slot;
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
    registry().enums[std::type_index(type)] = {std::move(name), std::move(values)};
}

std::vector<std::pair<std::string, int64_t>> Reflection::EnumValues(const std::type_info& type) {
    const Registry::Enum* e = FindEnum(type);
    return e ? e->values : std::vector<std::pair<std::string, int64_t>>{};
}

}  // namespace engine
