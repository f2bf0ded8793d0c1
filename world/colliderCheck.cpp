/*
 * Breaks the container on the KillSelf message: remains appear in its pose, the shared count of
 * broken containers goes up, and the whole one vanishes.
 */
#include "world/colliderCheck.h"

#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "ui/GameStateManager.h"

using namespace engine;

ROLVEX_REFLECT(colliderCheck, Behaviour, crushPrefab, rend, collide);

void colliderCheck::DeclareMessages(MessageTable& t) const {
    t.On("KillSelf", &colliderCheck::KillSelf);
}

void colliderCheck::KillSelf() {
    if (crushPrefab)
        Object::Instantiate(crushPrefab.get(), transform()->position(), transform()->rotation());
    ++GameStateManager::containersBrokenS;
    // The object is hidden instead of destroyed, so it stays in the scene.
    if (rend) rend->SetEnabled(false);
    if (collide) collide->SetEnabled(false);
}
