/*
 * Trades items for the gold held in the player's bag. A purchase or sale first turns away a dead
 * player, a missing link or a bad index or amount, then changes gold and slots in the inventory
 * and shows the result as coloured text at the camera. The two drag handlers move no goods: they
 * only record in the trading window which bag slot is up for sale.
 */
#include "player/PlayerNpcTrading.h"

#include <string>

#include "core/Health.h"
#include "core/ScriptableItem.h"
#include "core/chatBox.h"
#include "engine/render/Camera.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "ui/UINpcTrading.h"
#include "world/NpcTrading.h"

using namespace engine;

ROLVEX_REFLECT(PlayerNpcTrading, Behaviour, health, inventory);

namespace {

void AtCamera(const std::string& text, const Color& colour) {
    // Without a main camera the text is dropped and the trade itself goes on.
    if (Camera* camera = Camera::main()) chatBox::fm(text, colour, camera->transform());
}

}  // namespace

bool PlayerNpcTrading::Alive() const {
    return health && health->current() > 0;
}

void PlayerNpcTrading::BuyItem(int index, int amount, const NpcTrading* npc) {
    if (!Alive() || !inventory || !npc) return;
    if (index < 0 || static_cast<size_t>(index) >= npc->saleItems.size()) return;
    const ScriptableItem* data = npc->saleItems[static_cast<size_t>(index)].get();
    if (!data || amount < 1 || amount > data->maxStack) return;
    // The amount is widened to 64 bits before multiplying: 4 pieces at 25 gold cost 100, and a
    // purse of exactly 100 suffices and ends at 0.
    const int64_t price = data->buyPrice * static_cast<int64_t>(amount);
    const Item item(*data);
    if (inventory->gold >= price && inventory->CanAdd(item, amount)) {
        AtCamera("-" + std::to_string(price) + " gold", Color::red);
        inventory->gold -= price;
        inventory->Add(item, amount, Vector3::zero);
    } else {
        // Gold is tested first, so a player short of both gold and room reads about the gold.
        AtCamera(inventory->gold < price ? "insufficient gold" : "inventory full", Color::red);
    }
}

void PlayerNpcTrading::SellItem(int index, int amount, const NpcTrading*) {
    if (!Alive() || !inventory) return;
    if (index < 0 || static_cast<size_t>(index) >= inventory->slots.size()) return;
    // A working copy, written back to the bag only after the amount has been reduced; the early
    // returns below leave the bag as it was.
    ItemSlot slot = inventory->slots[static_cast<size_t>(index)];
    if (slot.item.name.empty()) return;
    const ScriptableItem* data = ScriptableItem::dict().TryGet(slot.item.name);
    if (!data) return;
    if (!data->sellable) {
        AtCamera("cannot sell item", Color::red);
        return;
    }
    if (slot.empty() || amount < 1 || amount > slot.amount) return;
    const int64_t value = data->sellPrice * static_cast<int64_t>(amount);
    inventory->gold += value;
    AtCamera("+" + std::to_string(value) + " gold", Color::yellow);
    slot.DecreaseAmount(amount);
    inventory->slots[static_cast<size_t>(index)] = slot;
}

void PlayerNpcTrading::OnDragAndDrop_InventorySlot_NpcSellSlot(std::array<int, 2> slotIndices) {
    UINpcTrading* window = UINpcTrading::singleton.get();
    const int bagIndex = slotIndices[0];
    if (!window || !inventory || bagIndex < 0 ||
        static_cast<size_t>(bagIndex) >= inventory->slots.size())
        return;
    const ItemSlot& slot = inventory->slots[static_cast<size_t>(bagIndex)];
    const ScriptableItem* data = ScriptableItem::dict().TryGet(slot.item.name);
    if (!data || !data->sellable) return;
    window->sellIndex = bagIndex;
    window->SetSellAmountText(std::to_string(slot.amount));
}

void PlayerNpcTrading::OnDragAndClear_NpcSellSlot(int) {
    // -1 stands for no chosen slot; SellItem turns away negative indices.
    if (UINpcTrading* window = UINpcTrading::singleton.get()) window->sellIndex = -1;
}

void PlayerNpcTrading::DeclareMessages(MessageTable& t) const {
    t.On("OnDragAndDrop_InventorySlot_NpcSellSlot",
         &PlayerNpcTrading::OnDragAndDrop_InventorySlot_NpcSellSlot);
    t.On("OnDragAndClear_NpcSellSlot", &PlayerNpcTrading::OnDragAndClear_NpcSellSlot);
}
