#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Object.h"

namespace engine {

class Texture;

enum class ShaderPropertyType { Color, Vector, Float, Range, Texture, Int };

/// A property a shader declares, with the value new materials start with.
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Color defaultColor = Color::white;
    Vector4 defaultVector;
    float defaultFloat = 0;
};

/// A shader by name, with the properties it declares. Headless nothing is compiled:
/// every name is found, and shaders declare the usual lit-surface properties
/// ("_Color", "_MainTex", "_Cutoff", "_Glossiness", "_Metallic", "_BumpMap",
/// "_EmissionColor", "_Mode", "_SrcBlend", "_DstBlend", "_ZWrite") unless told more.
class Shader : public Object {
public:
    explicit Shader(std::string name);

    /// The shader of that name, made on first request and kept for the whole run;
    /// null for an empty name.
    static Shader* Find(std::string_view name);
    /// A stable id for a property name, the same for the whole run.
    static int PropertyToID(std::string_view name);
    /// The name an id was made from; empty for an unknown id.
    static const std::string& IDToPropertyName(int id);

    const std::vector<ShaderProperty>& properties() const { return properties_; }
    /// Declares (or redeclares) a property.
    void DeclareProperty(ShaderProperty property);
    bool HasProperty(int id) const;
    const ShaderProperty* FindProperty(int id) const;
    int FindPropertyIndex(std::string_view name) const;
    int GetPropertyCount() const { return static_cast<int>(properties_.size()); }

    /// The queue materials of this shader draw in unless they set their own.
    int renderQueue = 2000;
    bool isSupported() const { return true; }

    // Values every material sees unless it sets its own (sky, weather, grading kits).
    static void SetGlobalFloat(std::string_view name, float value);
    static float GetGlobalFloat(std::string_view name);
    static void SetGlobalColor(std::string_view name, const Color& value);
    static Color GetGlobalColor(std::string_view name);
    static void SetGlobalVector(std::string_view name, const Vector4& value);
    static Vector4 GetGlobalVector(std::string_view name);
    static void SetGlobalTexture(std::string_view name, Texture* value);
    static Texture* GetGlobalTexture(std::string_view name);
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);

private:
    /// Index into properties_; -1 when the shader has no such property.
    int IndexOf(int id) const;

    std::vector<ShaderProperty> properties_;
    std::vector<int> propertyIds_;  // in step with properties_
};

}  // namespace engine
