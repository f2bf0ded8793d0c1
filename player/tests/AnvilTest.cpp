/*
 * Tests the anvil window and the recipe book on a scene built in code, with simulated taps, frames
 * and seconds. The fixture wires a window, a row template and an anvil to the player and bag of
 * CraftingFixture. The tests then change the bag, the distance or the clock and read back the
 * offered recipes, the timer, the bag and the floating texts. NextRoll fixes the outcome of a
 * craft where a test depends on it.
 */
#include <gtest/gtest.h>

#include "engine/scene/Behaviour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "player/recipeD1.h"
#include "player/tests/CraftingFixture.h"
#include "ui/GameStateManager.h"
#include "ui/UIHud.h"
#include "ui/UIShowToolTip.h"
#include "ui/UISkillSlot.h"
#include "world/OpenCrafting.h"

using namespace engine;

namespace {

// Gives null for an unknown name; the callers use the result unchecked, so a misspelt recipe
// crashes the test instead of failing it.
ScriptableRecipe* R(const std::string& name) {
    for (const auto& [key, r] : ScriptableRecipe::dict())
        if (key == name) return r.get();
    return nullptr;
}

// The crafting player, the heads-up display with the anvil window (inactive until
// an anvil opens it; rows copied from a template with title, description and
// tooltip), and an anvil 2 m away.
class AnvilTest : public CraftingFixture {
protected:
    void SetUp() override {
        // The base fixture comes first: the frame at the end and the tests rely on its player and
        // bag.
        CraftingFixture::SetUp();
        GameObject* hudObject = GameObject::Create("HUD");
        hudObject->SetTag("HUD");
        hud = hudObject->AddComponent<UIHud>();

        GameObject* rowObject = GameObject::Create("Row");
        row = rowObject->AddComponent<UISkillSlot>();
        row->image = rowObject->AddComponent<Image>();
        row->descriptionText = GameObject::Create("Description")->AddComponent<Text>();
        row->descriptionText->transform()->SetParent(rowObject->transform());
        row->tooltip = rowObject->AddComponent<UIShowToolTip>();
        auto* title = rowObject->AddComponent<UIQuestSlot>();
        title->skillName = GameObject::Create("Title")->AddComponent<Text>();
        title->skillName->transform()->SetParent(rowObject->transform());
        // The template itself stays inactive; the rows under the window's content are what the
        // tests look at.
        rowObject->SetActive(false);

        GameObject* windowObject = GameObject::Create("Anvil Window");
        // Switched off before the component is added, so the window does not run until an anvil
        // opens it.
        windowObject->SetActive(false);
        window = windowObject->AddComponent<recipeD1>();
        window->slotPrefab = row;
        window->content = GameObject::Create("Rows")->transform();
        hud->craftingWindow = windowObject;

        GameObject* anvilObject = GameObject::Create("Anvil");
        anvilObject->transform()->SetPosition({2, 0, 0});
        anvil = anvilObject->AddComponent<OpenCrafting>();
        // One frame lets the new components start before a test taps the anvil.
        Frame();
    }
    // Two taps 0.2 s apart make the double tap, and the pointer has to enter the anvil first. The
    // last frame runs the window's Update, so the list is filled on return.
    void OpenAnvil() {
        EngineCallbacks::MouseEnter(*anvil);
        EngineCallbacks::MouseUp(*anvil);
        Seconds(0.2f);
        EngineCallbacks::MouseUp(*anvil);
        Frame();
    }
    std::vector<std::string> Offered() const {
        std::vector<std::string> out;
        for (const auto& r : window->AvailableToCraft)
            out.push_back(r->name());
        return out;
    }
    // Calls the window directly instead of clicking a row, so a craft can be asked for whether or
    // not its recipe is on offer.
    void Craft(const std::string& recipe) {
        ScriptableRecipe* r = R(recipe);
        window->CraftItem(r->result.get(), r->resultAmount, r);
    }

    UIHud* hud = nullptr;
    UISkillSlot* row = nullptr;
    recipeD1* window = nullptr;
    OpenCrafting* anvil = nullptr;
};

TEST_F(AnvilTest, ADoubleTapFromCloserThanThreeMetresOpensTheWindow) {
    struct Case {
        const char* why;
        float x, gap;
        bool opens;
    };
    // Each refused case breaks one condition: 0.6 s is too slow at a good distance, and 3 m is too
    // far at a good pace. The case that opens comes last because the walk-away check below needs
    // an open window.
    const Case cases[] = {
        {"taps 0.6 s apart", 2, 0.6f, false},
        {"exactly 3 m", 3, 0.2f, false},
        {"2 m, 0.4 s apart", 2, 0.4f, true},
    };
    for (const Case& c : cases) {
        // Window, anvil and last tap are reset for each case; a tap left over from the case before
        // could otherwise pair with the first one here.
        window->gameObject()->SetActive(false);
        recipeD1::currentAnvil = nullptr;
        anvil->transform()->SetPosition({c.x, 0, 0});
        anvil->clicked = 0;
        EngineCallbacks::MouseEnter(*anvil);
        EngineCallbacks::MouseUp(*anvil);
        Seconds(c.gap);
        EngineCallbacks::MouseUp(*anvil);
        EXPECT_EQ(window->gameObject()->activeSelf(), c.opens) << c.why;
        EXPECT_EQ(recipeD1::currentAnvil.get() == anvil->gameObject(), c.opens) << c.why;
    }
    // Walking more than 3 m away closes it.
    player->transform()->SetPosition({-1.1f, 0, 0});
    Frame();
    EXPECT_FALSE(window->gameObject()->activeSelf());
    EXPECT_EQ(recipeD1::currentAnvil.get(), nullptr);
}

TEST_F(AnvilTest, TheListOffersRecipesWhoseIngredientsOneStackHoldsInOrderOfArrival) {
    OpenAnvil();
    ASSERT_TRUE(window->gameObject()->activeSelf());
    EXPECT_TRUE(Offered().empty()) << "an empty bag offers nothing";
    bag->slots[0] = Slot("Wood", 1);
    bag->slots[1] = Slot("Wood", 1);
    Frame();
    // Two stacks of one wood are not two wood.
    EXPECT_EQ(Offered(), std::vector<std::string>{});
    bag->slots[2] = Slot("IronOre", 2);
    Frame();
    EXPECT_EQ(Offered(), (std::vector<std::string>{"A_Ingot", "B_IngotTwice"}));
    // Raising the first Wood stack to 2 is enough for the Potion, since the first stack is the one
    // that is measured.
    bag->slots[0].amount = 2;
    Frame();
    EXPECT_EQ(Offered(), (std::vector<std::string>{"A_Ingot", "B_IngotTwice", "E_Potion"}));
    // The ore is gone for one whole frame, so both ingot recipes are dropped; when it returns they
    // are added again behind the Potion.
    bag->slots[2].amount = 0;
    Frame();
    bag->slots[2].amount = 2;
    Frame();
    EXPECT_EQ(Offered(), (std::vector<std::string>{"E_Potion", "A_Ingot", "B_IngotTwice"}))
        << "a recipe that comes back goes to the end";

    ASSERT_EQ(window->content->childCount(), 3);
    auto* first = window->content->GetChild(0)->GetComponent<UISkillSlot>();
    EXPECT_EQ(first->descriptionText->text, "* Potion *\n2x  Wood ");
    EXPECT_EQ(first->GetComponent<UIQuestSlot>()->skillName->text, "Potion");
    EXPECT_EQ(first->tooltip->where, "crafting");
    EXPECT_EQ(first->image->sprite.get(), ScriptableItem::Get("Potion").image.get());
    EXPECT_EQ(first->scriptableRe.get(), R("E_Potion"));
    EXPECT_EQ(first->craftItemAmount, 1);
    auto* ingot = window->content->GetChild(1)->GetComponent<UISkillSlot>();
    // The tooltip describes a single item, so it reads x1 whatever amount the recipe makes.
    EXPECT_EQ(ingot->tooltip->text, "<b>IronIngot</b> x1");
}

TEST_F(AnvilTest, ACraftCountsDownByItsKindThenRolls) {
    struct Case {
        const char* recipe;
        float seconds;
    };
    // One recipe for each duration: a building takes 5 seconds, equipment 7 and anything else 3.
    const Case cases[] = {{"F_Wall", 5}, {"D_Sword", 7}, {"E_Potion", 3}};
    OpenAnvil();
    for (const Case& c : cases) {
        // The bag is refilled for each case, so the final check sees only what the last case
        // spent.
        bag->slots.assign(6, ItemSlot{});
        bag->slots[0] = Slot("Plank", 2);
        bag->slots[1] = Slot("IronIngot", 2);
        bag->slots[2] = Slot("Wood", 3);
        NextRoll(true);
        const int crafted = GameStateManager::itemsCraftedS;
        const std::string before = Bag();
        Craft(c.recipe);
        EXPECT_EQ(UIHud::timer, c.seconds) << c.recipe;
        EXPECT_EQ(UIHud::Maxtimer, c.seconds) << c.recipe;
        // The extra 0.01 s puts each reading just after a tick. For the wall, 1.01 s gives 4,
        // another 3 s gives 1, and the last second gives 0.
        Seconds(1.01f);
        EXPECT_EQ(UIHud::timer, c.seconds - 1) << c.recipe;
        // Asked for in mid-countdown, this must be ignored; if accepted it would set Maxtimer to 3
        // during the wall or the sword.
        Craft("E_Potion");
        EXPECT_EQ(UIHud::Maxtimer, c.seconds) << "a second craft waits: " << c.recipe;
        Seconds(c.seconds - 2);
        EXPECT_EQ(UIHud::timer, 1) << c.recipe;
        EXPECT_EQ(Bag(), before) << "nothing is spent before the countdown ends";
        // Earlier texts are thrown away, so that the first one read below comes from the finished
        // craft.
        texts->Take();
        Seconds(1);
        EXPECT_EQ(UIHud::timer, 0) << c.recipe;
        EXPECT_EQ(GameStateManager::itemsCraftedS, crafted + 1) << c.recipe;
        const auto shown = texts->TakeTexts();
        ASSERT_FALSE(shown.empty()) << c.recipe;
        EXPECT_EQ(shown[0], "crafted");
    }
    // The Potion ran last: 3 Wood less 2 leaves 1, and the Potion takes the first free slot. Plank
    // and ingots are untouched.
    EXPECT_EQ(Bag(), "Plankx2 IronIngotx2 Woodx1 Potionx1 - -");
}

TEST_F(AnvilTest, AFailedRollLosesTheIngredients) {
    OpenAnvil();
    bag->slots[0] = Slot("IronOre", 2);
    NextRoll(false);
    Craft("A_Ingot");
    // The ingot takes 3 seconds, so 3.1 s is just past the roll.
    Seconds(3.1f);
    EXPECT_EQ(Bag(), "- - - - - -");
    EXPECT_EQ(texts->TakeTexts()[0], "failed");
}

TEST_F(AnvilTest, ACraftCutShortOrNoLongerFittingCostsNothing) {
    OpenAnvil();
    bag->slots[0] = Slot("IronOre", 2);
    Craft("A_Ingot");
    // Stops between the first and second tick, with the countdown running and nothing spent yet.
    Seconds(1.5f);
    player->transform()->SetPosition({-1.1f, 0, 0});  // 3.1 m away
    Frame();
    EXPECT_FALSE(window->gameObject()->activeSelf());
    // Waits longer than the craft had left, to show that the countdown ended with the window and
    // does not finish later.
    Seconds(3);
    EXPECT_EQ(Bag(), "IronOrex2 - - - - -");
    EXPECT_EQ(UIHud::timer, 0) << "the next craft may start";

    // The bag fills up during the countdown: the ore stays and nothing is lost.
    player->transform()->SetPosition(Vector3::zero);
    // The player has to be back in reach first, or the next frame would close the window again.
    OpenAnvil();
    Craft("A_Ingot");
    // Wood fills the five other slots after CraftItem has found room, so only the second check, in
    // Finish, can refuse the ingot.
    for (size_t i = 1; i < bag->slots.size(); ++i)
        bag->slots[i] = Slot("Wood", 20);
    texts->Take();
    Seconds(3.1f);
    EXPECT_EQ(Bag(), "IronOrex2 Woodx20 Woodx20 Woodx20 Woodx20 Woodx20");
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"Inventory full"});

    // No room from the start: refused at once.
    Craft("A_Ingot");
    // The timer stays at 0 because the refusal comes before any countdown starts.
    EXPECT_EQ(UIHud::timer, 0);
    EXPECT_EQ(texts->TakeTexts(), std::vector<std::string>{"Inventory full"});
}

TEST_F(AnvilTest, TheRecipeBookTabs) {
    GameObject* bookObject = GameObject::Create("Book");
    // The book stays inactive while it is wired, because its Start fills the rows at once and
    // needs the template and the content.
    bookObject->SetActive(false);
    auto* book = bookObject->AddComponent<recipeD>();
    book->slotPrefab = row;
    book->content = GameObject::Create("Book Rows")->transform();
    bookObject->SetActive(true);
    Frame();
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& r : book->itemList)
            out.push_back(r->name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"A_Ingot", "B_IngotTwice", "D_Sword", "E_Potion",
                                                 "F_Wall"}));
    EXPECT_EQ(book->content->childCount(), 5);
    struct Case {
        const char* tab;
        std::vector<std::string> recipes;
    };
    // The Potion appears under both "misc" and "consumable", and "weapons" is not a known tab, so
    // it empties the book.
    const Case cases[] = {
        {"equipment", {"D_Sword"}},
        {"structures", {"F_Wall"}},
        {"misc", {"A_Ingot", "B_IngotTwice", "E_Potion"}},
        {"consumable", {"E_Potion"}},
        {"weapons", {}},
    };
    for (const Case& c : cases) {
        book->switchTab(c.tab);
        EXPECT_EQ(names(), c.recipes) << c.tab;
        EXPECT_EQ(book->content->childCount(), static_cast<int>(c.recipes.size())) << c.tab;
    }
    // Refilling after the empty tab shows that rows come back, and that book rows carry "recipe"
    // where the anvil's carry "crafting".
    book->switchTab("consumable");
    EXPECT_EQ(book->content->GetChild(0)->GetComponent<UISkillSlot>()->tooltip->where, "recipe");
}

}  // namespace
