/*
 * Start records what Update needs: each listed renderer's current material, the weapon camera and
 * the layer index. Update then reapplies the whole view state every frame from look, keeping no
 * memory of the previous view. A material given to a listed renderer after Start is therefore
 * overwritten on the next frame.
 */
#include "player/FirstPersonClipping.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerLook.h"

using namespace engine;

ROLVEX_REFLECT(FirstPersonClipping, Behaviour, look, hideRenderers, transparentMaterial,
               disableArmsDepthCheck, noDepthLayer);

void FirstPersonClipping::Start() {
    materialBackups.clear();
    for (const Ref<Renderer>& r : hideRenderers) {
        // Read before Update first swaps materials; read later, it could record the transparent
        // one as the renderer's own.
        if (r) materialBackups.emplace_back(r, r->sharedMaterial());
    }
    if (Camera* main = Camera::main()) {
        for (Transform* child : main->transform()->children()) {
            if (child->gameObject()->CompareTag("WeaponCamera")) {
                // With several tagged camera children, the last one is kept.
                if (auto* c = child->gameObject()->GetComponent<Camera>()) weaponCamera = c;
            }
        }
    }
    noDepthLayerIndex_ = LayerMask::NameToLayer(noDepthLayer);
    if (noDepthLayerIndex_ < 0 && !disableArmsDepthCheck.empty())
        Debug::LogError("FirstPersonClipping on '" + gameObject()->name() +
                        "': there is no layer '" + noDepthLayer +
                        "'; the arms stay on their own layers");
}

void FirstPersonClipping::Update() {
    if (!look) return;
    const bool first = look->InFirstPerson();
    for (const auto& [renderer, own] : materialBackups) {
        if (renderer) renderer->SetSharedMaterial(first ? transparentMaterial : own);
    }
    if (weaponCamera) weaponCamera->SetEnabled(first);
    // A layer that was found is applied in both views.
    if (noDepthLayerIndex_ < 0) return;
    for (const Ref<Renderer>& arm : disableArmsDepthCheck) {
        if (arm) arm->gameObject()->SetLayer(noDepthLayerIndex_);
    }
}
