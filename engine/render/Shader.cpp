/*
 * Turns property names into small integer ids, and keeps shaders by name and global values by id.
 * Shaders store their declared properties beside a parallel list of ids, which lookups scan.
 * Names, shaders and globals each live in a function-local static built on first use, so static
 * initialisers elsewhere can call in safely ordered. A runtime reset clears the globals alone.
 */
#include "engine/render/Shader.h"

#include <map>
#include <set>
#include <unordered_map>

#include "engine/render/Texture.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {

// Two-way table: ids maps a name to its number, and names holds that name at the index equal to
// the number. Entries are only added, which keeps ids valid for the run.
struct PropertyNames {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};

PropertyNames& Names() {
    static PropertyNames n;
    return n;
}

struct Globals {
    std::map<int, float> floats;
    std::map<int, Color> colors;
    std::map<int, Vector4> vectors;
    std::map<int, Ref<Texture>> textures;
    // The transparent comparator lets lookups take a string_view without building a string.
    std::set<std::string, std::less<>> keywords;
};

Globals& GlobalValues() {
    static Globals g;
    return g;
}

}  // namespace

Shader::Shader(std::string name) {
    SetName(std::move(name));
    using T = ShaderPropertyType;
    // Declaration order sets the property index, so "_Color" is 0 and "_MainTex" is 1. Elements of
    // an initializer list are const, so each is copied into p before it can be moved on.
    for (ShaderProperty p : {
             ShaderProperty{"_Color", T::Color, Color::white, {}, 0},
             ShaderProperty{"_MainTex", T::Texture, Color::white, {}, 0},
             ShaderProperty{"_Cutoff", T::Range, Color::white, {}, 0.5f},
             ShaderProperty{"_Glossiness", T::Range, Color::white, {}, 0.5f},
             ShaderProperty{"_Metallic", T::Range, Color::white, {}, 0},
             ShaderProperty{"_BumpMap", T::Texture, Color::white, {}, 0},
             ShaderProperty{"_EmissionColor", T::Color, Color::black, {}, 0},
             ShaderProperty{"_Mode", T::Float, Color::white, {}, 0},
             ShaderProperty{"_SrcBlend", T::Float, Color::white, {}, 1},
             ShaderProperty{"_DstBlend", T::Float, Color::white, {}, 0},
             ShaderProperty{"_ZWrite", T::Float, Color::white, {}, 1},
         }) {
        DeclareProperty(std::move(p));
    }
}

Shader* Shader::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    static std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
    auto it = shaders.find(name);
    if (it != shaders.end()) return it->second.get();
    auto shader = std::make_unique<Shader>(std::string(name));
    Shader* raw = shader.get();
    // The map owns the shader; raw was taken beforehand because the move empties the local
    // pointer.
    shaders.emplace(std::string(name), std::move(shader));
    return raw;
}

int Shader::PropertyToID(std::string_view name) {
    PropertyNames& n = Names();
    std::string key(name);
    auto it = n.ids.find(key);
    if (it != n.ids.end()) return it->second;
    // The next id is the current count: with three names stored, the new one gets id 3 and lands
    // in names[3].
    const int id = static_cast<int>(n.names.size());
    n.names.push_back(key);
    n.ids.emplace(std::move(key), id);
    return id;
}

// The result refers into the name table, which may move when a new name is added, so copy it if it
// must last longer.
const std::string& Shader::IDToPropertyName(int id) {
    static const std::string none;
    const PropertyNames& n = Names();
    return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[static_cast<size_t>(id)]
                                                            : none;
}

int Shader::IndexOf(int id) const {
    for (size_t i = 0; i < propertyIds_.size(); ++i) {
        if (propertyIds_[i] == id) return static_cast<int>(i);
    }
    return -1;
}

void Shader::DeclareProperty(ShaderProperty property) {
    // The id has to be taken first, since both paths below move the property and its name away.
    const int id = PropertyToID(property.name);
    if (const int i = IndexOf(id); i >= 0) {
        // Redeclaring replaces the entry in place, so its index and id stay the same.
        properties_[static_cast<size_t>(i)] = std::move(property);
        return;
    }
    properties_.push_back(std::move(property));
    propertyIds_.push_back(id);
}

bool Shader::HasProperty(int id) const {
    return FindProperty(id) != nullptr;
}

// The pointer goes into properties_, so a later DeclareProperty may invalidate it.
const ShaderProperty* Shader::FindProperty(int id) const {
    const int i = IndexOf(id);
    return i >= 0 ? &properties_[static_cast<size_t>(i)] : nullptr;
}

int Shader::FindPropertyIndex(std::string_view name) const {
    // Asking for an unknown name still registers an id for it, then returns -1.
    return IndexOf(PropertyToID(name));
}

void Shader::SetGlobalFloat(std::string_view name, float value) {
    GlobalValues().floats[PropertyToID(name)] = value;
}
float Shader::GetGlobalFloat(std::string_view name) {
    auto& m = GlobalValues().floats;
    // Reads use find rather than operator[], so asking for an unset value stores nothing and gives
    // the fallback, here 0.
    auto it = m.find(PropertyToID(name));
    return it == m.end() ? 0.0f : it->second;
}
void Shader::SetGlobalColor(std::string_view name, const Color& value) {
    GlobalValues().colors[PropertyToID(name)] = value;
}
Color Shader::GetGlobalColor(std::string_view name) {
    auto& m = GlobalValues().colors;
    auto it = m.find(PropertyToID(name));
    return it == m.end() ? Color::clear : it->second;
}
void Shader::SetGlobalVector(std::string_view name, const Vector4& value) {
    GlobalValues().vectors[PropertyToID(name)] = value;
}
Vector4 Shader::GetGlobalVector(std::string_view name) {
    auto& m = GlobalValues().vectors;
    auto it = m.find(PropertyToID(name));
    return it == m.end() ? Vector4() : it->second;
}
void Shader::SetGlobalTexture(std::string_view name, Texture* value) {
    // Held through a Ref and not owned here; setting null keeps the entry, and the getter then
    // returns null just as for an unset name.
    GlobalValues().textures[PropertyToID(name)] = value;
}
Texture* Shader::GetGlobalTexture(std::string_view name) {
    auto& m = GlobalValues().textures;
    auto it = m.find(PropertyToID(name));
    return it == m.end() ? nullptr : it->second.get();
}
void Shader::EnableKeyword(std::string_view keyword) {
    GlobalValues().keywords.emplace(keyword);
}
void Shader::DisableKeyword(std::string_view keyword) {
    auto& k = GlobalValues().keywords;
    auto it = k.find(keyword);
    if (it != k.end()) k.erase(it);
}
bool Shader::IsKeywordEnabled(std::string_view keyword) {
    return GlobalValues().keywords.contains(keyword);
}

namespace {
// Ids and found shaders survive the reset, so ids and Shader pointers that callers cached stay
// usable.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("Shader", [] { GlobalValues() = Globals{}; });
}  // namespace

}  // namespace engine
