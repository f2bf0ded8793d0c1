/*
 * Copies the volume's position into the ItemDrop of an entering collider tagged Rune; other
 * colliders, and runes without one, are ignored.
 */
#include "world/MarkRune.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "world/ItemDrop.h"

using namespace engine;

ROLVEX_REFLECT(MarkRune, Behaviour);

void MarkRune::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag("Rune")) return;
    if (auto* drop = other->GetComponent<ItemDrop>()) drop->location = transform()->position();
}
