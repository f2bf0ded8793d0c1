/*
 * Stores per-material values that override the defaults of a shader. The name-based calls turn the
 * name into an id through Shader::PropertyToID and forward to the id-based ones, which look in the
 * material's own maps first and, for colours, vectors and floats, then in the shader's property.
 * Colours, vectors and texture scale and offset share one map, so a value written through one kind
 * of setter can be read through another. The getters use the shader without checking it, so it
 * must not be null.
 */
#include "engine/render/Material.h"

#include <memory>
#include <string>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Reflection.h"

namespace engine {

namespace {

Vector4 ToVector(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// The scale and offset of "_MainTex" live under the id of "_MainTex_ST".
int StId(std::string_view name) {
    return Shader::PropertyToID(std::string(name) + "_ST");
}

}  // namespace

int Material::ColorId() {
    // Looked up once on first use and kept, which relies on an id staying the same for a name.
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

int Material::MainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

// The cast picks the Shader* constructor; a bare nullptr could also match the string_view one.
Material::Material() : Material(static_cast<Shader*>(nullptr)) {}

// A null shader falls back to "Standard", which also covers a failed lookup in the constructor
// that takes a name.
Material::Material(Shader* shader) : shader_(shader ? shader : Shader::Find("Standard")) {
    SetName("New Material");
}

Material::Material(std::string_view shaderName) : Material(Shader::Find(shaderName)) {}

// The Object base is default-constructed rather than copied, so only the name is taken over from
// it, below.
Material::Material(const Material& source)
    : Object(),
      enableInstancing(source.enableInstancing),
      shader_(source.shader_),
      vectors_(source.vectors_),
      floats_(source.floats_),
      textures_(source.textures_),
      keywords_(source.keywords_),
      renderQueue_(source.renderQueue_) {
    SetName(source.name());
}

void Material::SetShader(Shader* shader) {
    // Null is ignored and the current shader stays, because the other methods use it unchecked.
    if (shader) shader_ = shader;
}

bool Material::HasProperty(std::string_view name) const {
    return HasProperty(Shader::PropertyToID(name));
}

bool Material::HasProperty(int id) const {
    // A value set on the material counts even when the shader doesn't declare the property.
    return shader_->HasProperty(id) || vectors_.contains(id) || floats_.contains(id) ||
           textures_.contains(id);
}

void Material::SetColor(std::string_view name, const Color& value) {
    SetColor(Shader::PropertyToID(name), value);
}
void Material::SetColor(int id, const Color& value) {
    vectors_[id] = ToVector(value);
}
Color Material::GetColor(std::string_view name) const {
    return GetColor(Shader::PropertyToID(name));
}
Color Material::GetColor(int id) const {
    bool found = false;
    const Vector4 v = GetStoredVector(id, found);
    if (found) return Color(v);
    const ShaderProperty* p = shader_->FindProperty(id);
    // Transparent black when neither the material nor the shader knows the id.
    return p ? p->defaultColor : Color::clear;
}

void Material::SetVector(std::string_view name, const Vector4& value) {
    SetVector(Shader::PropertyToID(name), value);
}
void Material::SetVector(int id, const Vector4& value) {
    vectors_[id] = value;
}
Vector4 Material::GetVector(std::string_view name) const {
    return GetVector(Shader::PropertyToID(name));
}
Vector4 Material::GetVector(int id) const {
    bool found = false;
    const Vector4 v = GetStoredVector(id, found);
    if (found) return v;
    const ShaderProperty* p = shader_->FindProperty(id);
    if (!p) return {};
    // A colour property keeps its default in defaultColor, so it has to be converted to match what
    // SetColor would have stored.
    return p->type == ShaderPropertyType::Color ? ToVector(p->defaultColor) : p->defaultVector;
}

// The flag separates a stored zero vector from no entry at all; the return value alone couldn't.
Vector4 Material::GetStoredVector(int id, bool& found) const {
    auto it = vectors_.find(id);
    found = it != vectors_.end();
    return found ? it->second : Vector4();
}

void Material::SetFloat(std::string_view name, float value) {
    SetFloat(Shader::PropertyToID(name), value);
}
void Material::SetFloat(int id, float value) {
    floats_[id] = value;
}
float Material::GetFloat(std::string_view name) const {
    return GetFloat(Shader::PropertyToID(name));
}
float Material::GetFloat(int id) const {
    auto it = floats_.find(id);
    if (it != floats_.end()) return it->second;
    const ShaderProperty* p = shader_->FindProperty(id);
    return p ? p->defaultFloat : 0.0f;
}

void Material::SetTexture(std::string_view name, Texture* texture) {
    SetTexture(Shader::PropertyToID(name), texture);
}
void Material::SetTexture(int id, Texture* texture) {
    // Setting null keeps an entry, so HasProperty still reports the id while GetTexture returns
    // null.
    textures_[id] = texture;
}
Texture* Material::GetTexture(std::string_view name) const {
    return GetTexture(Shader::PropertyToID(name));
}
Texture* Material::GetTexture(int id) const {
    auto it = textures_.find(id);
    // Unlike the other getters, there is no fallback to the shader's property here.
    return it == textures_.end() ? nullptr : it->second.get();
}

Vector4 Material::GetStoredST(int id) const {
    bool found = false;
    const Vector4 st = GetStoredVector(id, found);
    // Laid out as scale x, scale y, offset x, offset y; the default is full scale with no offset.
    return found ? st : Vector4{1, 1, 0, 0};
}

void Material::SetTextureOffset(std::string_view name, const Vector2& offset) {
    const int id = StId(name);
    const Vector4 st = GetStoredST(id);
    // Rewrites the whole vector, so the scale is read first and put back: an offset of (0.5, 0) on
    // a fresh material stores {1, 1, 0.5, 0}.
    vectors_[id] = {st.x, st.y, offset.x, offset.y};
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
    const Vector4 st = GetStoredST(StId(name));
    return {st.z, st.w};
}
void Material::SetTextureScale(std::string_view name, const Vector2& scale) {
    const int id = StId(name);
    const Vector4 st = GetStoredST(id);
    vectors_[id] = {scale.x, scale.y, st.z, st.w};
}
Vector2 Material::GetTextureScale(std::string_view name) const {
    const Vector4 st = GetStoredST(StId(name));
    return {st.x, st.y};
}

void Material::EnableKeyword(std::string_view keyword) {
    keywords_.emplace(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return keywords_.contains(keyword);
}
std::vector<std::string> Material::shaderKeywords() const {
    // A copy; changing it doesn't affect the material.
    return {keywords_.begin(), keywords_.end()};
}
void Material::SetShaderKeywords(const std::vector<std::string>& keywords) {
    // Replaces the whole set, so keywords missing from the argument are switched off.
    keywords_ = {keywords.begin(), keywords.end()};
}

int Material::renderQueue() const {
    // A negative value means "use the shader's queue"; 0 is a valid override.
    return renderQueue_ >= 0 ? renderQueue_ : shader_->renderQueue;
}

Material* Material::defaultMaterial() {
    // One instance shared by all callers and made on first use, so a change to it shows everywhere
    // it is used. The static keeps ownership, and callers must not delete it.
    static const std::unique_ptr<Material> m = [] {
        auto made = std::make_unique<Material>();
        made->SetName("Default-Material");
        return made;
    }();
    return m.get();
}

// Replaces the stored values outright instead of merging them. The shader, the name and
// enableInstancing stay as they were.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    vectors_ = other.vectors_;
    floats_ = other.floats_;
    textures_ = other.textures_;
    keywords_ = other.keywords_;
    renderQueue_ = other.renderQueue_;
}

// A material asset file gives its main colour: {"class": "Material", "color": [r, g, b, a]}.
static const auto materialType =
    Reflect<Material>("Material")
        .Property("color", &Material::color,
                  static_cast<void (Material::*)(const Color&)>(&Material::SetColor));

}  // namespace engine
