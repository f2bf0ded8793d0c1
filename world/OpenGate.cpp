/*
 * Turns a marked rune entering the trigger into a pair of gates. OnTriggerEnter filters what
 * enters and hands the rune's location to OpenPair, which checks the template, places both gates
 * through MakeGate and then switches off the trigger, if one is set.
 */
#include "world/OpenGate.h"

#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "world/Gate.h"
#include "world/ItemDrop.h"

using namespace engine;

ROLVEX_REFLECT(OpenGate, Behaviour, gate, gateTarget, ours, JustTraveled, enemyTraveled);

bool OpenGate::IsUnmarked(const Vector3& location) {
    // The origin is reserved to mean "no place", so no rune can lead there.
    return location == Vector3::zero;
}

void OpenGate::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Rune")) return;
    const auto* drop = other->GetComponent<ItemDrop>();
    // A rune that was never marked leads nowhere: the stone keeps waiting for one
    // that does instead of opening a pair that strands its traveller at the origin.
    if (!drop || IsUnmarked(drop->location)) return;
    const Vector3 home = transform()->position();
    OpenPair(drop->location, &home);
}

bool OpenGate::OpenPair(const Vector3& runeLocation, const Vector3* backTo) {
    // Tested before anything is made, so a failure leaves no half pair; MakeGate relies on this
    // and uses the Gate without a test.
    if (!gate || !gateTarget || !gate->GetComponent<Gate>()) {
        Debug::LogError("OpenGate " + gameObject()->name() +
                        " needs a gate template with a Gate and a gateTarget");
        return false;
    }
    // The upper bound is exclusive: with the target at x = 10 the gate lands at 8, 9, 10 or 11.
    const int jx = Random::Range(-2, 2);
    const int jz = Random::Range(-2, 2);
    const Vector3 target = gateTarget->position();
    const Vector3 nearTarget(target.x + static_cast<float>(jx), target.y,
                             target.z + static_cast<float>(jz));
    Gate* first = MakeGate(nearTarget, runeLocation);
    // The first gate must exist by now, because its position is the way back when backTo is null.
    MakeGate(runeLocation, backTo ? *backTo : first->transform()->position());
    if (ours) ours->SetEnabled(false);
    return true;
}

Gate* OpenGate::MakeGate(const Vector3& at, const Vector3& leadsTo) {
    GameObject* made = Instantiate(gate.get(), at, gateTarget->rotation());
    auto* g = made->GetComponent<Gate>();
    g->location = leadsTo;
    // Both gates get the same master and so share its travel flags.
    g->master = this;
    return g;
}
