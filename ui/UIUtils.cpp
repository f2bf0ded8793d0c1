/*
 * Matches a parent's child count to the number of rows wanted; without a prefab it can only
 * shrink.
 */
#include "ui/UIUtils.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

using namespace engine;

void UIUtils::BalancePrefabs(const GameObject* prefab, int count, Transform* parent) {
    if (!parent) return;
    while (prefab && parent->childCount() < count)
        Object::Instantiate(prefab, parent, false);
    while (parent->childCount() > count && parent->childCount() > 0) {
        GameObject* last = parent->GetChild(parent->childCount() - 1)->gameObject();
        // Destroy acts later, so without detaching first childCount would not fall and the loop
        // would not end.
        last->transform()->SetParent(nullptr);
        Object::Destroy(last);
    }
}
