/*
 * Applies a waiting rune spell to the bag slot the tooltip stands for, with PlayerLook holding
 * which spell waits.
 */
#include "ui/UIShowToolTip.h"

#include "core/chatBox.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "world/OpenGate.h"

using namespace engine;

namespace {

constexpr const char* kRune = "Rune";

}  // namespace

void UIShowToolTip::gateInteraction() {
    GameObject* player = PlayerLook::player.get();
    auto* bag = player ? player->GetComponent<PlayerInventory>() : nullptr;
    if (bag && slotID >= 0 && slotID < static_cast<int>(bag->slots.size())) {
        ItemSlot& slot = bag->slots[static_cast<size_t>(slotID)];
        // Marking is tested first, so it wins if both spells wait. The slot is a reference, so the
        // mark is stored in the bag itself.
        if (slot.item.name == kRune && PlayerLook::markingRune) {
            slot.location = player->transform()->position();
            chatBox::fm("Marked", Color::green, player->transform());
        } else if (slot.item.name == kRune && PlayerLook::openingGate &&
                   !OpenGate::IsUnmarked(slot.location)) {
            if (auto* opener = player->GetComponent<OpenGate>())
                opener->OpenPair(slot.location, nullptr);
        }
    }
    // Reached even when the slot holds no rune or the number is out of range.
    PlayerLook::markOpenClose();
    visible = false;
}
