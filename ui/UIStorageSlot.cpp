/*
 * Registers the fields of the slot widget, and of the tooltip and drag behaviours it refers to,
 * with the reflection system.
 */
#include "ui/UIStorageSlot.h"

#include "engine/scene/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UIDragAndDropable.h"
#include "ui/UIShowToolTip.h"

using namespace engine;

ROLVEX_REFLECT(UIStorageSlot, Behaviour, tooltip, dragAndDropable, image, amountOverlay,
               amountText);
ROLVEX_REFLECT(UIShowToolTip, Behaviour, text, where, slotID);
ROLVEX_REFLECT(UIDragAndDropable, Behaviour, dragable);
