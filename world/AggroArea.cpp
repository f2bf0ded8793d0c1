#include "world/AggroArea.h"

#include "core/Health.h"
#include "engine/base/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "world/Monster.h"

using namespace engine;

ROLVEX_REFLECT(AggroArea, Behaviour, owner, hp);

void AggroArea::OnTriggerEnter(Collider*) {
    Debug::Log("1AGGRO");
    if (hp && owner) owner->OnAggro(hp->gameObject());
}

void AggroArea::OnTriggerStay(Collider* other) {
    // Only the player is worth offering: caching the first health that came by (the
    // creature's own, another creature's) would leave the area offering nothing.
    if (!hp && other && other->gameObject()->CompareTag("Player")) {
        hp = other->GetComponentInParent<Health>();
    }
    if (hp) {
        if (owner) owner->OnAggro(hp->gameObject());
        Debug::Log("2AGGRO");
    }
}
