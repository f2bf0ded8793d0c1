/*
 * Runs a shot as a coroutine: Shoot raises drawing_ and starts Draw, which waits out drawTime. Aim
 * and hand position are read after the wait, so the arrow follows where they are at the release.
 */
#include "engine/kits/bow/HandHeldBow.h"

#include "engine/animation/Animator.h"
#include "engine/kits/bow/BowUser.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(BowUser, Behaviour, animator, pullHand);
ROLVEX_REFLECT(HandHeldBow, Behaviour, arrow, drawTime);

void HandHeldBow::Shoot(Animator* userAnimator, Transform* pullHand) {
    if (drawing_ || !arrow) return;
    drawing_ = true;
    StartCoroutine(Draw(userAnimator, pullHand));
}

Vector3 HandHeldBow::AimDirection() const {
    if (const Camera* camera = Camera::main()) return camera->transform()->forward();
    return transform()->forward();
}

Coroutine HandHeldBow::Draw(Ref<Animator> userAnimator, Ref<Transform> pullHand) {
    if (userAnimator) userAnimator->SetBool("Draw", true);
    co_await WaitForSeconds(drawTime);
    // Cleared before the arrow is checked again, so an arrow reference emptied during the wait
    // ends the shot without leaving the bow stuck in its draw.
    drawing_ = false;
    if (userAnimator) {
        userAnimator->SetBool("Draw", false);
        userAnimator->SetTrigger("Release");
    }
    if (!arrow) co_return;
    const Vector3 from = pullHand ? pullHand->position() : transform()->position();
    GameObject* loosed =
        Object::Instantiate(arrow.get(), from, Quaternion::LookRotation(AimDirection()));
    loosed->SendMessage("Loosed");
}

}  // namespace engine
