/*
 * Checks trading with a merchant at two levels: direct calls to PlayerNpcTrading for the rules on
 * gold, room, price and life, and the trading window's drags and buttons on top of it. Each trade
 * is judged by what it leaves in the bag, by the gold, and by the floating texts shown. Taking the
 * texts also empties the capture, so every check sees what came since the last one.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "player/PlayerNpcTrading.h"
#include "player/tests/CraftingFixture.h"
#include "ui/UINpcDialogue.h"
#include "ui/UINpcTrading.h"
#include "world/NpcTrading.h"

using namespace engine;

namespace {

// The crafting player with trading, a merchant selling pelts and relics, and the
// trading and dialogue windows.
class NpcTradingTest : public CraftingFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because the player, its health, its bag and the text
        // capture used below are made there.
        CraftingFixture::SetUp();
        GameObject* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        GameObject::Create("Marker")->SetTag("camText");
        trade = player->AddComponent<PlayerNpcTrading>();
        trade->health = health;
        trade->inventory = bag;
        merchant = GameObject::Create("Merchant")->AddComponent<NpcTrading>();
        // Index 0 is the pelt and index 1 the relic, so 2 is the first index past the list.
        merchant->saleItems = {&ScriptableItem::Get("Pelt"), &ScriptableItem::Get("Relic")};
        window = GameObject::Create("Trading")->AddComponent<UINpcTrading>();
        window->sellAmountInput = GameObject::Create("Sell Amount")->AddComponent<InputField>();
        window->buyAmountInput = GameObject::Create("Buy Amount")->AddComponent<InputField>();
        GameObject::Create("Dialogue")->AddComponent<UINpcDialogue>()->nT = merchant;
        Frame();
        // Discards texts from the setup frame, so a test starts with none.
        texts->Take();
    }
    PlayerNpcTrading* trade = nullptr;
    NpcTrading* merchant = nullptr;
    UINpcTrading* window = nullptr;
};

// The rows give a pelt's buying price as 4: five cost exactly 20, and 19 gold is refused. Gold is
// checked before room, so a player short of both is told about the gold.
TEST_F(NpcTradingTest, BuyingNeedsGoldThenRoom) {
    struct Case {
        const char* why;
        int64_t gold;
        int index, amount;
        bool bagFull;
        int64_t goldAfter;
        std::string shown;
    };
    const Case cases[] = {
        {"exactly the price", 20, 0, 5, false, 0, "-20 gold"},
        {"short of gold and no room: gold is told", 19, 0, 5, true, 19, "insufficient gold"},
        {"no room", 100, 0, 5, true, 100, "inventory full"},
        {"more than a stack", 100, 0, 6, false, 100, ""},
        {"none", 100, 0, 0, false, 100, ""},
        {"not on sale", 100, 2, 1, false, 100, ""},
        {"below the list", 100, -1, 1, false, 100, ""},
    };
    for (const Case& c : cases) {
        // Every slot is rewritten for each row, so pelts bought earlier neither take room nor
        // count.
        for (ItemSlot& s : bag->slots)
            s = c.bagFull ? Slot("Wood", 20) : ItemSlot{};
        bag->gold = c.gold;
        trade->BuyItem(c.index, c.amount, merchant);
        EXPECT_EQ(bag->gold, c.goldAfter) << c.why;
        // Unchanged gold stands for a refused purchase, which must leave no pelts; otherwise the
        // whole amount must be in the bag.
        EXPECT_EQ(bag->Count(Item("Pelt")), c.goldAfter == c.gold ? 0 : c.amount) << c.why;
        const auto shown = texts->Take();
        EXPECT_EQ(shown.empty() ? "" : shown[0].text, c.shown) << c.why;
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].color, Color::red) << c.why;
        }
    }
    health->SetCurrent(0);
    bag->gold = 100;
    trade->BuyItem(0, 1, merchant);
    EXPECT_EQ(bag->gold, 100) << "dead";
}

// Selling pays 3 per pelt, less than the 4 it costs to buy, so five bring 15. No merchant is
// needed for the sale: the paying call passes null.
TEST_F(NpcTradingTest, SellingPaysTheItemsOwnPrice) {
    bag->slots[0] = Slot("Pelt", 5);
    bag->slots[1] = Slot("Relic", 1);
    trade->SellItem(0, 6, merchant);
    EXPECT_EQ(bag->gold, 0) << "more than the stack";
    EXPECT_TRUE(texts->Take().empty());
    trade->SellItem(0, 5, nullptr);
    EXPECT_EQ(bag->gold, 15);
    EXPECT_TRUE(bag->slots[0].empty());
    EXPECT_EQ(bag->slots[0].item.name, "Pelt") << "an emptied slot keeps its item";
    auto shown = texts->Take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "+15 gold");
    EXPECT_EQ(shown[0].color, Color::yellow);

    // The relic may not be sold: the gold stays at 15 and the player is told why.
    trade->SellItem(1, 1, merchant);
    EXPECT_EQ(bag->gold, 15);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"cannot sell item"});
    trade->SellItem(0, 1, merchant);
    EXPECT_TRUE(texts->Take().empty()) << "an empty slot of a sellable item says nothing";
}

TEST_F(NpcTradingTest, TheWindowsButtonsAndSellSlot) {
    bag->slots[0] = Slot("Pelt", 4);
    bag->slots[1] = Slot("Relic", 1);
    // The pair is the bag slot first and the window's slot second.
    player->SendMessage("OnDragAndDrop_InventorySlot_NpcSellSlot", std::array<int, 2>{1, 0});
    EXPECT_EQ(window->sellIndex, -1) << "an unsellable slot is not chosen";
    player->SendMessage("OnDragAndDrop_InventorySlot_NpcSellSlot", std::array<int, 2>{0, 0});
    EXPECT_EQ(window->sellIndex, 0);
    // Choosing a stack fills in its whole amount, here 4.
    EXPECT_EQ(window->sellAmountInput->text(), "4");
    player->SendMessage("OnDragAndDrop_InventorySlot_NpcSellSlot", std::array<int, 2>{1, 0});
    EXPECT_EQ(window->sellIndex, 0) << "still the pelts";

    window->sellAmountInput->SetText("3");
    // Sells 3 of the 4 pelts at 3 gold each, giving 9, then puts the window back to no choice and
    // an amount of 1.
    window->SellButton();
    EXPECT_EQ(bag->slots[0].amount, 1);
    EXPECT_EQ(bag->gold, 9);
    EXPECT_EQ(window->sellIndex, -1);
    EXPECT_EQ(window->sellAmountInput->text(), "1");

    window->buyIndex = 0;
    window->buyAmountInput->SetText("two");
    window->BuyButton();
    EXPECT_EQ(bag->gold, 9) << "typed text that is no number buys nothing";
    // The choice is made again so that this press does not depend on what the failed one left.
    window->buyIndex = 0;
    window->buyAmountInput->SetText("2");
    window->BuyButton();
    // Two pelts at 4 gold take 9 down to 1, and with the one left from the sale the bag holds 3.
    EXPECT_EQ(bag->gold, 1);
    EXPECT_EQ(bag->Count(Item("Pelt")), 3);
    EXPECT_EQ(window->buyIndex, -1);
    EXPECT_EQ(window->buyAmountInput->text(), "1");

    window->sellIndex = 0;
    player->SendMessage("OnDragAndClear_NpcSellSlot", 0);
    EXPECT_EQ(window->sellIndex, -1);
}

}  // namespace
