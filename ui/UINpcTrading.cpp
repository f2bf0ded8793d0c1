/*
 * Opens the trading window and passes the chosen item and typed amount on to the player's
 * PlayerNpcTrading, which carries out the trade. The trader comes from the dialogue window's nT,
 * so that has to be set before a purchase. Each button resets its choice afterwards, whether or
 * not a trade took place.
 */
#include "ui/UINpcTrading.h"

#include <charconv>

#include "core/Health.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/InputField.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "player/PlayerNpcTrading.h"
#include "ui/UINpcDialogue.h"
#include "world/NpcTrading.h"

using namespace engine;

ROLVEX_REFLECT(UINpcTrading, Behaviour, panel, open, buyIndex, sellIndex, buyAmountInput,
               sellAmountInput);

void UINpcTrading::Awake() {
    singleton = this;
}

// The whole text must be a number: "12" gives 12, while "12a", " 12", the empty text and a number
// too large for int give 0. A minus sign is accepted, so "-3" comes back as -3.
int UINpcTrading::ParseAmount(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

// Looks up just the references that are still empty, so it is cheap to call before each action and
// picks up a player who appeared late.
void UINpcTrading::FindPlayer() {
    GameObject* player = PlayerLook::player.get();
    if (!player) return;
    if (!health) health = player->GetComponent<Health>();
    if (!inventory) inventory = player->GetComponent<PlayerInventory>();
    if (!trading) trading = player->GetComponent<PlayerNpcTrading>();
}

void UINpcTrading::show() {
    // Has to come before the check below, as health is empty until the first lookup.
    FindPlayer();
    if (!health || health->current() <= 0) return;
    open = true;
    if (panel) panel->SetActive(true);
}

void UINpcTrading::SetSellAmountText(const std::string& text) {
    if (sellAmountInput) sellAmountInput->SetText(text);
}

void UINpcTrading::BuyButton() {
    FindPlayer();
    const UINpcDialogue* dialogue = UINpcDialogue::singleton.get();
    if (trading && dialogue)
        trading->BuyItem(buyIndex, ParseAmount(buyAmountInput ? buyAmountInput->text() : ""),
                         dialogue->nT.get());
    // With the index at -1, a second press does not repeat the purchase.
    buyIndex = -1;
    if (buyAmountInput) buyAmountInput->SetText("1");
}

void UINpcTrading::SellButton() {
    FindPlayer();
    const UINpcDialogue* dialogue = UINpcDialogue::singleton.get();
    // Unlike buying, selling goes ahead without a dialogue window and then passes no trader.
    if (trading)
        trading->SellItem(sellIndex, ParseAmount(sellAmountInput ? sellAmountInput->text() : ""),
                          dialogue ? dialogue->nT.get() : nullptr);
    sellIndex = -1;
    SetSellAmountText("1");
}

void UINpcTrading::DeclareMessages(MessageTable& t) const {
    t.On("show", &UINpcTrading::show);
    t.On("BuyButton", &UINpcTrading::BuyButton);
    t.On("SellButton", &UINpcTrading::SellButton);
}

namespace {
[[maybe_unused]] const bool resetHook =
    engine::Runtime::AddResetHook("UINpcTrading", [] { UINpcTrading::singleton = nullptr; });
}  // namespace
