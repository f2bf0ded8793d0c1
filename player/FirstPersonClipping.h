#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Behaviour.h"

class PlayerLook;

namespace engine {
class Camera;
class Material;
class Renderer;
}  // namespace engine

/// Keeps the body out of the first-person view: its renderers draw with a
/// transparent material there and their own in third person, the arms sit on a layer
/// drawn over everything, and the weapon camera runs only in first person.
class FirstPersonClipping : public engine::Behaviour {
public:
    engine::Ref<PlayerLook> look;
    /// The body meshes.
    std::vector<engine::Ref<engine::Renderer>> hideRenderers;
    engine::Ref<engine::Material> transparentMaterial;
    /// The arm meshes.
    std::vector<engine::Ref<engine::Renderer>> disableArmsDepthCheck;
    /// Name of the layer the arms go on.
    std::string noDepthLayer = "NoDepthInFirstPerson";

protected:
    void Start() override;
    void Update() override;

private:
    /// Each body renderer's own material, taken at start.
    std::vector<std::pair<engine::Ref<engine::Renderer>, engine::Ref<engine::Material>>>
        materialBackups;
    /// The main camera's child tagged "WeaponCamera"; none when there is none.
    engine::Ref<engine::Camera> weaponCamera;
    int noDepthLayerIndex_ = -1;
};
