/*
 * Copies the rider's motion and the mount's state into the mount's animator, after the frame's
 * updates have run.
 */
#include "player/MountAnimation.h"

#include "engine/animation/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/CharacterKinetrax.h"
#include "player/Mount.h"
#include "player/PlayerMovement.h"

using namespace engine;

ROLVEX_REFLECT(MountAnimation, Behaviour, animator, mount, rend);

void MountAnimation::Start() {
    // The parameter names are hashed once here, so LateUpdate can pass integers each frame.
    idDirZ_ = Animator::StringToHash("DirZ");
    idSwimming_ = Animator::StringToHash("SWIMMING");
    idDead_ = Animator::StringToHash("DEAD");
}

void MountAnimation::LateUpdate() {
    if (!animator || !mount || !rend || !rend->isVisible()) return;
    float forward = 0;
    if (GameObject* rider = mount->owner.get()) {
        // World velocity is turned into the rider's own axes, so z is negative when moving
        // backwards; without a rider or controller `forward` stays 0.
        if (const auto* controller = rider->GetComponent<Kinetrax::CharacterKinetrax>())
            forward = rider->transform()->InverseTransformDirection(controller->velocity()).z;
        const auto* movement = rider->GetComponent<PlayerMovement>();
        animator->SetBool(idSwimming_, movement && movement->state == MoveState::MOUNTED_SWIMMING);
    }
    animator->SetFloat(idDirZ_, forward);
    animator->SetBool(idDead_, mount->state == "DEAD");
}
