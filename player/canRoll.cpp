/*
 * Turns the secondary button into a block and R into a dash, both paid for with the player's
 * endurance. Update reads the animator and endurance first, and the block and dash decisions of
 * that frame rest on those readings. Two coroutines finish what Update starts: oneSec takes the
 * block's cost and Example ends a dash.
 */
#include "player/canRoll.h"

#include "core/Combat.h"
#include "core/Endurance.h"
#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(canRoll, Behaviour, xHor, zHor, Player, enduranceRequirement, slidingSpeed, blocking,
               endurance, basedefense, counting);

namespace {

// Components are looked up at each use, and a missing object gives null just like a missing
// component, so callers need a single check.
template <class T>
T* On(const Ref<GameObject>& go) {
    return go ? go->GetComponent<T>() : nullptr;
}

void SetAnimatorBool(Animator* animator, const char* name, bool value) {
    if (animator) animator->SetBool(name, value);
}

}  // namespace

void canRoll::Start() {
    Player = GameObject::FindWithTag("Player");
    // Running the dash's ending once at the start leaves the body kinematic and both dash
    // parameters off after half a second, the state a dash begins from.
    StartCoroutine(Example());
}

void canRoll::Update() {
    Animator* animator = On<Animator>(Player);
    Endurance* energy = On<Endurance>(Player);
    Combat* combat = On<Combat>(Player);
    if (animator) {
        xHor = animator->GetFloat("DirX");
        zHor = animator->GetFloat("DirZ");
    }
    endurance = energy ? energy->current() : 0;

    if (Input::GetMouseButtonDown(1) && endurance > 0 && combat) {
        basedefense = combat->baseDefense.baseValue;
        blocking = true;
        SetAnimatorBool(animator, "Blocking", true);
    }
    if (Input::GetMouseButtonUp(1)) EndBlock();

    // The counting flag lets one drain run at a time; without it every frame of the block would
    // start another.
    if (blocking && endurance > 0 && !counting) {
        if (combat) combat->baseDefense.baseValue = kBlockDefense;
        StartCoroutine(oneSec());
        // With 1 endurance left the block ends at once, though the drain just started still runs.
        if (endurance < 2) EndBlock();
    }

    if (Input::GetKeyDown(KeyCode::R) && !blocking && endurance >= enduranceRequirement) Dash();
}

void canRoll::EndBlock() {
    // Only a block that was held has a saved defence to give back; a release without
    // one would overwrite the defence with whatever was saved before.
    if (!blocking) return;
    blocking = false;
    if (Combat* combat = On<Combat>(Player)) combat->baseDefense.baseValue = basedefense;
    SetAnimatorBool(On<Animator>(Player), "Blocking", false);
}

void canRoll::Dash() {
    Endurance* energy = On<Endurance>(Player);
    if (energy) energy->SetCurrent(energy->current() - enduranceRequirement);
    Animator* animator = On<Animator>(Player);
    Rigidbody* body = On<Rigidbody>(Player);
    // Player needs no check here: without one Update reads endurance as 0, which is below any
    // positive requirement.
    const Transform* t = Player->transform();
    Vector3 impulse;
    // Sideways movement wins over backward, and anything else, standing still included, dashes
    // forward. A backward dash is weaker: 200 / 1.3 is about 154.
    if (xHor >= 1) {
        SetAnimatorBool(animator, "horizontalDashing", true);
        impulse = t->right() * slidingSpeed;
    } else if (xHor <= -1) {
        SetAnimatorBool(animator, "horizontalDashing", true);
        impulse = -t->right() * slidingSpeed;
    } else if (zHor <= -1) {
        SetAnimatorBool(animator, "Dashing", true);
        impulse = -t->forward() * (slidingSpeed / 1.3f);
    } else {
        SetAnimatorBool(animator, "Dashing", true);
        impulse = t->forward() * slidingSpeed;
    }
    if (body) {
        // A kinematic body ignores forces, so this must come before AddForce; Example switches it
        // back.
        body->SetIsKinematic(false);
        body->AddForce(impulse, ForceMode::Impulse);
    }
    StartCoroutine(Example());
}

Coroutine canRoll::Example() {
    co_await WaitForSeconds(0.5f);
    if (Rigidbody* body = On<Rigidbody>(Player)) body->SetIsKinematic(true);
    Animator* animator = On<Animator>(Player);
    SetAnimatorBool(animator, "Dashing", false);
    SetAnimatorBool(animator, "horizontalDashing", false);
}

Coroutine canRoll::oneSec() {
    counting = true;
    co_await WaitForSeconds(1);
    if (Endurance* energy = On<Endurance>(Player)) energy->SetCurrent(energy->current() - 2);
    counting = false;
}
