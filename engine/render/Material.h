#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Object.h"

namespace engine {

class Shader;
class Texture;

/// A shader with values for its properties. Colours and vectors share one store,
/// as do floats and ints; a property nobody set reads as the shader's default.
class Material : public Object {
public:
    /// With the "Standard" shader (also what a named handle starts as).
    Material();
    /// A null shader takes the "Standard" one.
    explicit Material(Shader* shader);
    explicit Material(std::string_view shaderName);
    /// A copy of every property, keyword and the queue; the name too.
    Material(const Material& source);
    Material& operator=(const Material&) = delete;

    /// Never null; shaders live for the whole run.
    Shader* shader() const { return shader_; }
    /// Keeps the values already set; a null shader is ignored.
    void SetShader(Shader* shader);

    // ---- the main colour and texture ("_Color", "_MainTex") ----
    Color color() const { return GetColor(ColorId()); }
    void SetColor(const Color& value) { SetColor(ColorId(), value); }
    Texture* mainTexture() const { return GetTexture(MainTexId()); }
    void SetMainTexture(Texture* texture) { SetTexture(MainTexId(), texture); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& v) { SetTextureOffset("_MainTex", v); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(const Vector2& v) { SetTextureScale("_MainTex", v); }

    // ---- properties by name or by Shader::PropertyToID ----
    bool HasProperty(std::string_view name) const;
    bool HasProperty(int id) const;
    void SetColor(std::string_view name, const Color& value);
    void SetColor(int id, const Color& value);
    Color GetColor(std::string_view name) const;
    Color GetColor(int id) const;
    void SetVector(std::string_view name, const Vector4& value);
    void SetVector(int id, const Vector4& value);
    Vector4 GetVector(std::string_view name) const;
    Vector4 GetVector(int id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int id) const;
    /// Stored as a float, as shaders see it.
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    /// The texture is referenced, not owned; it reads as null once destroyed.
    void SetTexture(std::string_view name, Texture* texture);
    void SetTexture(int id, Texture* texture);
    Texture* GetTexture(std::string_view name) const;
    Texture* GetTexture(int id) const;
    /// Kept in the "<name>_ST" vector: scale in x, y and offset in z, w.
    void SetTextureOffset(std::string_view name, const Vector2& offset);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureScale(std::string_view name, const Vector2& scale);
    Vector2 GetTextureScale(std::string_view name) const;

    // ---- keywords ----
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    /// Enabled keywords in name order.
    std::vector<std::string> shaderKeywords() const;
    void SetShaderKeywords(const std::vector<std::string>& keywords);

    /// The queue it draws in: its own when set, else the shader's.
    int renderQueue() const;
    /// -1 goes back to the shader's queue.
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

    bool enableInstancing = false;

    /// The material new primitives are drawn with ("Default-Material"); it lives for the
    /// whole run.
    static Material* defaultMaterial();

    /// Takes every property value and keyword of another material (not its shader).
    void CopyPropertiesFromMaterial(const Material& other);

private:
    friend class Renderer;
    static int ColorId();
    static int MainTexId();
    Vector4 GetStoredVector(int id, bool& found) const;
    /// A texture's scale (x, y) and offset (z, w); unscaled and unmoved until set.
    Vector4 GetStoredST(int id) const;

    Shader* shader_;
    std::map<int, Vector4> vectors_;  // colours too
    std::map<int, float> floats_;     // ints too
    std::map<int, Ref<Texture>> textures_;
    std::set<std::string, std::less<>> keywords_;
    int renderQueue_ = -1;
    int instanceOf_ = 0;  // id of the renderer that made this material as its own copy
};

}  // namespace engine
