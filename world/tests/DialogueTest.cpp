/*
 * Plays conversations through the same entry points as the game: taps on characters and presses on
 * answer buttons. The fixture adds the dialogue window, the trading window and the main panel to
 * the quest fixture's player, and the tests then read which buttons are shown. Taking and handing
 * in a quest changes the player's quest log, and the log in turn decides which buttons the next
 * dialogue offers. Other tests cover the talking distance, death and the turn towards the player.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/UINpcDialogue.h"
#include "ui/UINpcTrading.h"
#include "ui/panelHolder.h"
#include "world/NpcDialogue.h"
#include "world/NpcTrading.h"
#include "world/PlayerQuests.h"
#include "world/QuestsTradingCloseDialogue.h"
#include "world/tests/QuestFixture.h"

using namespace engine;

namespace {

// The quest fixture's player with the dialogue and trading windows (one answer
// button template with a caption), the main panel, and characters made on demand.
class DialogueTest : public QuestFixture {
protected:
    void SetUp() override {
        // Comes first, since the quest fixture supplies the player, the quest log and the quests
        // used here.
        QuestFixture::SetUp();
        window = GameObject::Create("Dialogue Window")->AddComponent<UINpcDialogue>();
        window->panel = GameObject::Create("Dialogue Panel");
        window->panel->SetActive(false);
        window->welcomeText = GameObject::Create("Welcome")->AddComponent<Text>();
        window->choices = GameObject::Create("Choices")->transform();
        GameObject* button = GameObject::Create("Answer");
        button->AddComponent<Button>();
        GameObject* caption = GameObject::Create("Caption");
        caption->AddComponent<Text>();
        // The caption is a child of the button, which is where Buttons and Press look for it in
        // each row.
        caption->transform()->SetParent(button->transform());
        window->buttonPrefab = button;

        trading = GameObject::Create("Trading Window")->AddComponent<UINpcTrading>();
        trading->panel = GameObject::Create("Trading Panel");
        trading->panel->SetActive(false);
        GameObject* main = GameObject::Create("Main Panel");
        // The panel holder is marked by its tag; the fixture gives neither window a pointer to it.
        main->SetTag("MainPanel");
        holder = main->AddComponent<panelHolder>();
        holder->inventory = GameObject::Create("Bag Panel");
        holder->inventory->SetActive(false);

        Frame();
    }

    /// A character at `at` whose first dialogue offers `quests`.
    NpcDialogue* MakeNpc(const Vector3& at, std::vector<ScriptableQuest*> quests, bool trades,
                         bool wares) {
        // The vector owns the dialogues and the characters get bare pointers. A growing vector
        // moves the owners but not the dialogues, so earlier characters stay valid.
        auto& first =
            dialogues.emplace_back(DataAsset::CreateInstance<QuestsTradingCloseDialogue>());
        first->welcomeText = "Well met.";
        for (ScriptableQuest* q : quests)
            first->quests.emplace_back(q);
        first->trades = trades;
        GameObject* go = GameObject::Create("Npc");
        go->transform()->SetPosition(at);
        auto* npc = go->AddComponent<NpcDialogue>();
        npc->dialogue = first.get();
        // Wares are a component of their own, so a character can be set to trade and still have
        // nothing to sell.
        if (wares) go->AddComponent<NpcTrading>();
        Frame();
        return npc;
    }
    // The pointer has to be over the character before the release counts, so the enter event is
    // sent first.
    static void Tap(NpcDialogue* npc) {
        EngineCallbacks::MouseEnter(*npc);
        EngineCallbacks::MouseUp(*npc);
    }
    /// The answer buttons shown, as "caption" or "(caption)" when not pressable.
    std::vector<std::string> Buttons() const {
        std::vector<std::string> out;
        // The rows are read in child order, so the expected lists also fix the order of the
        // buttons.
        for (int i = 0; i < window->choices->childCount(); ++i) {
            GameObject* row = window->choices->GetChild(i)->gameObject();
            const std::string caption = row->GetComponentInChildren<Text>(true)->text;
            const bool pressable = row->GetComponent<Button>()->interactable;
            out.push_back(pressable ? caption : "(" + caption + ")");
        }
        return out;
    }
    void Press(const std::string& caption) {
        for (int i = 0; i < window->choices->childCount(); ++i) {
            GameObject* row = window->choices->GetChild(i)->gameObject();
            if (row->GetComponentInChildren<Text>(true)->text == caption) {
                row->GetComponent<Button>()->Press();
                // Leaves the loop right after the press, because an answer can replace the very
                // rows being walked through.
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption;
    }
    void Fulfil(const std::string& name) {
        const int i = log->GetQuestIndexByName(name);
        // An unknown quest must stop here: -1 cast to size_t would be a huge index. The assertion
        // leaves only this helper, not the test that called it.
        ASSERT_GE(i, 0);
        // `field0` is set straight to the needed value, 3 for WolfHunt and 1 for the others,
        // without playing the quest.
        log->quests[static_cast<size_t>(i)].field0 = name == "WolfHunt" ? 3 : 1;
    }

    std::vector<std::unique_ptr<QuestsTradingCloseDialogue>> dialogues;
    UINpcDialogue* window = nullptr;
    UINpcTrading* trading = nullptr;
    panelHolder* holder = nullptr;
};

TEST_F(DialogueTest, TheFirstDialogueOffersOpenAndAcceptableQuestsThenTradeAndClose) {
    // WolfHunt done, Ruins open, Pelts can be taken, Elder needs level 5.
    log->quests.emplace_back(Q("WolfHunt"));
    log->quests.back().completed = true;
    log->quests.emplace_back(Q("Ruins"));
    // Of these four, the finished WolfHunt and the out-of-reach Elder must not appear among the
    // buttons.
    const std::vector<ScriptableQuest*> offered = {&Q("WolfHunt"), &Q("Ruins"), &Q("Pelts"),
                                                   &Q("Elder")};
    struct Case {
        const char* why;
        std::vector<ScriptableQuest*> quests;
        bool trades, wares;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"merchant", offered, true, true, {"Ruins", "Pelts", "Trade", "Close"}},
        {"trades but has no wares", offered, true, false, {"Ruins", "Pelts", "Close"}},
        {"nothing to say", {}, false, true, {"Close"}},
    };
    for (const Case& c : cases) {
        // From the second case on, the window is still open from the one before, so its old
        // buttons have to be replaced and not added to.
        Tap(MakeNpc({0, 0, 2}, c.quests, c.trades, c.wares));
        EXPECT_TRUE(window->open) << c.why;
        EXPECT_EQ(window->welcomeText->text, "Well met.") << c.why;
        EXPECT_EQ(Buttons(), c.buttons) << c.why;
    }

    // The trade button opens the trading window and the bag panel, and leaves the
    // dialogue open.
    Tap(MakeNpc({0, 0, 2}, {}, true, true));
    Press("Trade");
    EXPECT_TRUE(trading->open);
    EXPECT_TRUE(holder->inventory->activeSelf());
    EXPECT_TRUE(window->open);
    Press("Close");
    EXPECT_FALSE(window->open);
    EXPECT_FALSE(window->panel->activeSelf());
}

TEST_F(DialogueTest, AQuestIsAcceptedAndHandedInThroughItsDialogue) {
    Tap(MakeNpc({0, 0, 2}, {&Q("Ruins")}, false, false));
    Press("Ruins");
    EXPECT_EQ(window->welcomeText->text, "Ruins: Pending");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Accept", "Close"}));
    Press("Accept");
    ASSERT_TRUE(log->HasActive("Ruins"));
    // Back at the first dialogue, the open quest is still offered; its hand-in
    // waits until it is fulfilled.
    EXPECT_EQ(window->welcomeText->text, "Well met.");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Ruins", "Close"}));
    Press("Ruins");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"(Complete)", "Close"}));
    // The quest is active but not fulfilled, so this press has to leave the log as it is.
    Press("Complete");
    EXPECT_TRUE(log->HasActive("Ruins")) << "a button that cannot be pressed does nothing";
    Press("Close");
    EXPECT_TRUE(window->open) << "the quest's Close goes back to the first dialogue";
    EXPECT_EQ(window->welcomeText->text, "Well met.");

    // Fulfilled while the first dialogue is showing; opening the quest again picks up the new
    // state.
    Fulfil("Ruins");
    Press("Ruins");
    EXPECT_EQ(window->welcomeText->text, "Ruins: Done");
    Press("Complete");
    EXPECT_TRUE(log->HasCompleted("Ruins"));
    // A completed quest is no longer offered, which leaves just the way out.
    EXPECT_EQ(Buttons(), std::vector<std::string>{"Close"});
    // Only blue texts are compared, so messages in other colours don't disturb the check.
    std::vector<std::string> news;
    for (const auto& s : texts->Take())
        if (s.color == Color::blue) news.push_back(s.text);
    EXPECT_EQ(news, (std::vector<std::string>{"Quest Accepted!", "Quest Completed!"}));
}

TEST_F(DialogueTest, TalkingDistanceIsOneDistanceForOpeningAndStayingOpen) {
    // The limit itself is already too far, as the tap at 7 m shows; 6.99 m is near enough.
    NpcDialogue* far = MakeNpc({0, 0, 7}, {}, false, false);
    Tap(far);
    EXPECT_FALSE(window->open) << "exactly 7 m";
    NpcDialogue* near = MakeNpc({0, 0, 6.99f}, {}, false, false);
    Tap(near);
    ASSERT_TRUE(window->open);
    Frame();
    EXPECT_TRUE(window->open) << "opened beyond 6 m, it stays open";

    // Stepping back 0.2 m makes the distance 7.19 m.
    player->transform()->SetPosition({0, 0, -0.2f});
    Frame();
    EXPECT_FALSE(window->open) << "walked out of talking distance";

    // Over the interface, not over the character, or dead: nothing opens.
    player->transform()->SetPosition(Vector3::zero);
    EngineCallbacks::MouseExit(*near);
    // The release comes after the pointer has left, so it doesn't count as a tap.
    EngineCallbacks::MouseUp(*near);
    EXPECT_FALSE(window->open);
    Tap(near);
    ASSERT_TRUE(window->open);
    // The window is still open here and closes in the next frame; the tap after that shows that a
    // dead player can't open it again.
    health->SetCurrent(0);
    Frame();
    EXPECT_FALSE(window->open) << "closes when the player dies";
    Tap(near);
    EXPECT_FALSE(window->open);
}

TEST_F(DialogueTest, ACharacterTurnsToThePlayerOnlyAboutTheVerticalAxis) {
    // The character stands 2 m higher than the player. Without its height, the direction {-3, -2,
    // 0} becomes {-1, 0, 0}, which is what the checks expect.
    NpcDialogue* npc = MakeNpc({3, 2, 0}, {}, false, false);
    npc->rotater = true;
    // The turn is checked right after the tap, with no frame stepped.
    Tap(npc);
    const Vector3 forward = npc->transform()->forward();
    EXPECT_NEAR(forward.y, 0, 1e-5f);
    EXPECT_NEAR(forward.x, -1, 1e-4f);
}

}  // namespace
