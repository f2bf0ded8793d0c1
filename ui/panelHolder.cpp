/*
 * Registers the fields of the panel holder and the sibling setter for reflection.
 */
#include "ui/panelHolder.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(panelHolder, Behaviour, Panel, storage, npctrade, inventory);
ROLVEX_REFLECT(UISetSibling, Behaviour, panelRectTransform);
