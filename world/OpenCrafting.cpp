/*
 * Opens the crafting window on a double tap over the anvil within anvilReach. The hover handlers
 * keep isOver, each release goes through the shared double-tap test, and currentAnvil then records
 * which anvil was used.
 */
#include "world/OpenCrafting.h"

#include "core/Utils.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/recipeD1.h"
#include "ui/UIHud.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(OpenCrafting, Behaviour, clickdelay);

bool OpenCrafting::DoubleClick() {
    return Utils::DoubleTap(clicked, clicktime, clickdelay, true);
}

void OpenCrafting::OnMouseEnter() {
    isOver = true;
}

void OpenCrafting::OnMouseExit() {
    isOver = false;
}

void OpenCrafting::OnMouseUp() {
    if (!Utils::OpensByDoubleTap(
            isOver, [this] { return DoubleClick(); }, transform(), recipeD1::anvilReach))
        return;
    UIHud* hud = UIHud::Find();
    // Without a display or window, currentAnvil keeps its former value.
    if (!hud || !hud->craftingWindow) return;
    hud->craftingWindow->SetActive(true);
    recipeD1::currentAnvil = gameObject();
}
