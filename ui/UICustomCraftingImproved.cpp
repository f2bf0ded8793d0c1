/*
 * Redraws the furnace window each frame from the container that UIStorage holds in storage1.
 * Update finds the container and its ImprovedCustomCrafting, and ShowRange maps each of the three
 * slot ranges onto its widgets, drawing them with ShowFilled or ShowEmpty. Nothing is cached here,
 * so a change to the slots shows on the next Update.
 */
#include "ui/UICustomCraftingImproved.h"

#include <string>

#include "core/ScriptableItem.h"
#include "engine/base/Time.h"
#include "engine/scene/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "player/CustomCraftingStorage.h"
#include "player/ImprovedCustomCrafting.h"
#include "player/PlayerLook.h"
#include "ui/UIDragAndDropable.h"
#include "ui/UIShowToolTip.h"
#include "ui/UIStorage.h"
#include "ui/UIStorageSlot.h"

using namespace engine;

ROLVEX_REFLECT(UICustomCraftingImproved, Behaviour, panel, progressSlider, workingObject,
               ingredients, fuels, results, player);

namespace {

// Widgets are reused from frame to frame, so whatever ShowFilled switches on has to be undone
// here.
void ShowEmpty(UIStorageSlot& widget) {
    if (widget.tooltip) widget.tooltip->SetEnabled(false);
    if (widget.dragAndDropable) widget.dragAndDropable->dragable = false;
    if (widget.image) {
        widget.image->color = Color::clear;
        widget.image->sprite = nullptr;
    }
    if (widget.amountOverlay) widget.amountOverlay->SetActive(false);
}

void ShowFilled(UIStorageSlot& widget, const ItemSlot& slot, int slotNumber) {
    if (UIShowToolTip* tip = widget.tooltip.get()) {
        tip->SetEnabled(true);
        // The text is built just while the tooltip is up, which spares composing it for each slot
        // in each frame.
        if (tip->IsVisible()) tip->text = slot.ToolTip();
        tip->where = "furnace";
        tip->slotID = slotNumber;
    }
    if (widget.dragAndDropable) widget.dragAndDropable->dragable = true;
    if (widget.image) {
        widget.image->color = Color::white;
        // An item name without an entry in the dictionary leaves the picture empty instead of
        // failing.
        const ScriptableItem* data = ScriptableItem::dict().TryGet(slot.item.name);
        widget.image->sprite = data ? data->image : nullptr;
    }
    // A single item shows no number; the overlay appears from 2 up.
    if (widget.amountOverlay) widget.amountOverlay->SetActive(slot.amount > 1);
    if (widget.amountText && slot.amount > 1) widget.amountText->text = std::to_string(slot.amount);
}

// Both ends of the range are inclusive. With range {3, 5}, widgets 0, 1 and 2 show slots 3, 4 and
// 5; with just two widgets, slot 5 is not drawn. Widgets beyond the range are left as they are.
void ShowRange(const std::vector<Ref<UIStorageSlot>>& widgets, ImprovedCustomCrafting::Range range,
               const std::vector<ItemSlot>& slots) {
    for (int i = 0; range[0] + i <= range[1] && static_cast<size_t>(i) < widgets.size(); ++i) {
        UIStorageSlot* widget = widgets[static_cast<size_t>(i)].get();
        const int index = range[0] + i;
        if (!widget) continue;
        // An index outside the container is drawn as an empty slot, so a range may reach past the
        // slots that exist.
        if (index < 0 || static_cast<size_t>(index) >= slots.size() ||
            slots[static_cast<size_t>(index)].amount < 1) {
            ShowEmpty(*widget);
        } else {
            // The tooltip's slot number is the container index, so its actions reach
            // the slot shown whatever the ranges are.
            ShowFilled(*widget, slots[static_cast<size_t>(index)], index);
        }
    }
}

}  // namespace

void UICustomCraftingImproved::Update() {
    if (PlayerLook::player) player = PlayerLook::player;
    if (!player) return;
    UIStorage* window = UIStorage::uii.get();
    CustomCraftingStorage* container = window ? window->storage1.get() : nullptr;
    // UIStorage clears storage1 when the player dies or walks away, and that is what closes this
    // window.
    if (!container) {
        if (panel) panel->SetActive(false);
        return;
    }
    if (panel) panel->SetActive(true);
    auto* furnace = container->GetComponent<ImprovedCustomCrafting>();
    if (!furnace) return;
    if (workingObject) workingObject->SetActive(furnace->isOn);
    ShowRange(ingredients, furnace->ingredientSizeSlot, container->slots);
    ShowRange(fuels, furnace->fuelSizeSlot, container->slots);
    ShowRange(results, furnace->resultSizeSlot, container->slots);
    if (progressSlider) {
        const double now = Time::time;
        // A bake from 10 to 20 gives 0.5 at time 15. Once the end has passed the bar falls back to
        // 0, and the check on span keeps the division from a zero length.
        const double span = furnace->bakeTimeEnd - furnace->bakeTimeStart;
        const double progress =
            furnace->bakeTimeEnd > now && span > 0 ? (now - furnace->bakeTimeStart) / span : 0.0;
        progressSlider->SetValue(static_cast<float>(progress));
    }
}
