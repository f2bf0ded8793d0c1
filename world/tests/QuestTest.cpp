/*
 * Runs the quest log through accepting, progress and handing in, for kill, gather and location
 * quests. Progress is fed straight into the log: kills through its callback, places through a
 * trigger callback and gathered items by filling bag slots, so no frames are stepped here. Results
 * are read from the quest entries, the bag, level and experience, and the floating texts. Reading
 * the texts also empties them, so the order of those reads matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/physics/BoxCollider.h"
#include "world/tests/QuestFixture.h"

using namespace engine;

namespace {

// The quest fixture with the player's trained attributes read.
class QuestTest : public QuestFixture {
protected:
    void SetUp() override {
        // The attributes are read once the base fixture has built the player. Texts shown during
        // the setup are then dropped, so that a test sees just its own.
        QuestFixture::SetUp();
        combat->updateSkills();
        texts->Take();
    }
    // An unknown name gives index -1, which becomes a huge size_t and makes at() throw instead of
    // reading outside the list. The reference points into the vector, so don't keep it across an
    // Accept.
    const Quest& Entry(const std::string& name) const {
        return log->quests.at(static_cast<size_t>(log->GetQuestIndexByName(name)));
    }
    // The victim is a bare object with a name, which is what the kill is matched on. It is
    // destroyed at once, so repeated kills leave nothing in the scene.
    void Kill(const std::string& name) {
        GameObject* victim = GameObject::Create(name);
        log->OnKilledEnemy(victim);
        Object::DestroyImmediate(victim);
    }
    // The volume is never positioned, because Enter calls the trigger callback directly and
    // physics takes no part.
    Collider* Place(const std::string& name, const std::string& tag = "QuestLocation") {
        GameObject* go = GameObject::Create(name);
        go->SetTag(tag);
        auto* box = go->AddComponent<BoxCollider>();
        box->SetIsTrigger(true);
        return box;
    }
    void Enter(Collider* place) { EngineCallbacks::TriggerEnter(*log, place); }
    static ItemSlot Slot(const std::string& name, int amount) {
        return ItemSlot(Item(name), Vector3::zero, amount);
    }
    /// The texts shown since the last call, the grey training ones left out.
    std::vector<std::string> News() {
        std::vector<std::string> out;
        for (const auto& s : texts->Take())
            if (s.color != Color::grey) out.push_back(s.text);
        return out;
    }
};

TEST_F(QuestTest, AKillQuestCountsMatchingKillsUpToItsAmountAndPaysInOrder) {
    log->Accept(Q("WolfHunt"));
    EXPECT_EQ(News(), std::vector<std::string>{"Quest Accepted!"});
    ASSERT_EQ(log->quests.size(), 1u);
    EXPECT_EQ(Entry("WolfHunt").field0, 0);

    Kill("wolf");  // case differs: no credit
    // The name must match in full: "Wolf (1)" earns nothing either, so four kills up to here give
    // 2/3.
    Kill("Wolf (1)");
    Kill("Wolf");
    Kill("Wolf");
    EXPECT_FALSE(Entry("WolfHunt").IsFulfilled(player));
    EXPECT_EQ(Entry("WolfHunt").ToolTip(player), "WolfHunt: 2/3 Wolf");
    Kill("Wolf");
    Kill("Wolf");
    EXPECT_EQ(Entry("WolfHunt").field0, 3) << "the count stops at killAmount";
    EXPECT_EQ(Entry("WolfHunt").ToolTip(player), "WolfHunt: 3/3 Wolf<i>Complete!</i>");

    // A full bag refuses the reward ring: the entry stays open and fulfilled.
    for (ItemSlot& s : bag->slots)
        s = Slot("Pelt", 10);
    EXPECT_FALSE(log->CanComplete("WolfHunt"));
    log->Complete(Q("WolfHunt"));
    EXPECT_TRUE(log->HasActive("WolfHunt"));
    EXPECT_EQ(bag->gold, 0);

    // An amount of 0 makes the slot free although it still names a pelt, and the ring then takes
    // its place.
    bag->slots[2].amount = 0;
    combat->baseLuck1 = 700;  // every training attempt rises
    log->Complete(Q("WolfHunt"));
    // Training first (Luck is past 100 and stays), then the news.
    const auto shown = texts->TakeTexts();
    // These texts are read unfiltered, unlike with News, because the training lines are part of
    // the order under test.
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Focus has increased by 0.01", "Loyalty has increased by 0.01",
                         "Courage has increased by 0.01", "Quest Completed!"}));
    EXPECT_EQ(bag->gold, 40);
    EXPECT_EQ(level->current, 2) << "15 experience pass the first level's 10";
    // The level's cost is subtracted and the rest carried over: 15 - 10 = 5.
    EXPECT_EQ(experience->current(), 5);
    EXPECT_EQ(bag->slots[2].item.name + "x" + std::to_string(bag->slots[2].amount), "Ringx1");
    EXPECT_TRUE(log->HasCompleted("WolfHunt"));
    EXPECT_FALSE(log->HasActive("WolfHunt"));

    // Done once: no second acceptance, no more credit, no second reward.
    EXPECT_FALSE(log->CanAccept(Q("WolfHunt")));
    log->Accept(Q("WolfHunt"));
    log->Complete(Q("WolfHunt"));
    EXPECT_EQ(log->quests.size(), 1u);
    EXPECT_EQ(bag->gold, 40);
}

TEST_F(QuestTest, AGatherQuestCountsEveryStackAndTakesExactlyItsAmount) {
    log->Accept(Q("Pelts"));
    log->Accept(Q("NoPelts"));
    bag->slots[0] = Slot("Pelt", 4);
    EXPECT_FALSE(log->CanComplete("Pelts"));
    bag->slots[2] = Slot("Pelt", 3);
    // The bag holds 4 + 3 = 7 pelts, but the tooltip shows no more than the 5 asked for.
    EXPECT_EQ(Entry("Pelts").ToolTip(player), "5/5 Pelt<i>Complete!</i>");
    EXPECT_EQ(Entry("NoPelts").ToolTip(player), "{GATHERED}/5 {GATHERITEM}");
    EXPECT_FALSE(log->CanComplete("NoPelts")) << "without an item it is never fulfilled";

    log->Complete(Q("Pelts"));
    // Five of the seven are taken: all 4 from the first slot and 1 of the 3 in the last, which
    // leaves 2.
    EXPECT_EQ(bag->Count(Item("Pelt")), 2);
    EXPECT_EQ(bag->slots[0].amount, 0) << "taken in bag order";
    EXPECT_EQ(bag->gold, 7);
    EXPECT_TRUE(Entry("Pelts").completed);
}

TEST_F(QuestTest, ALocationCreditsOnlyTheQuestNamedLikeThePlace) {
    log->Accept(Q("WolfHunt"));
    log->Accept(Q("Ruins"));
    // Drops the two acceptance texts, so that the later checks for silence start from nothing.
    News();
    EXPECT_EQ(Entry("Ruins").ToolTip(player), "Ruins: Pending");

    // The name is right and the tag wrong here; the next volume has the right tag and a wrong
    // name. Both must match for credit.
    Enter(Place("Ruins", "Untagged"));
    Enter(Place("Tower"));
    EXPECT_TRUE(News().empty()) << "an untagged volume or another place says nothing";
    EXPECT_EQ(Entry("Ruins").field0, 0);

    Collider* ruins = Place("Ruins");
    Enter(ruins);
    // Only the quest the place completes is announced, once.
    EXPECT_EQ(News(), std::vector<std::string>{"Found Location!"});
    EXPECT_EQ(Entry("Ruins").field0, 1);
    EXPECT_EQ(Entry("WolfHunt").field0, 0);
    EXPECT_EQ(Entry("Ruins").ToolTip(player), "Ruins: Done");
    Enter(ruins);
    EXPECT_TRUE(News().empty()) << "already reached";

    log->Complete(Q("Ruins"));
    EXPECT_EQ(experience->current(), 5);
    EXPECT_EQ(News(), std::vector<std::string>{"Quest Completed!"});
    Enter(ruins);
    EXPECT_TRUE(News().empty());
}

TEST_F(QuestTest, AcceptanceNeedsLevelPredecessorAndLife) {
    EXPECT_FALSE(log->CanAccept(Q("Elder")));
    level->current = 5;
    EXPECT_TRUE(log->CanAccept(Q("Elder")));

    EXPECT_FALSE(log->CanAccept(Q("Sequel")));
    log->Accept(Q("WolfHunt"));
    EXPECT_FALSE(log->CanAccept(Q("Sequel"))) << "predecessor open, not handed in";
    // Three kills meet the amount, and the empty bag has room for the ring, so the hand-in below
    // goes through.
    for (int i = 0; i < 3; ++i)
        Kill("Wolf");
    log->Complete(Q("WolfHunt"));
    EXPECT_TRUE(log->CanAccept(Q("Sequel")));

    health->SetCurrent(0);
    log->Accept(Q("Sequel"));
    EXPECT_EQ(log->GetQuestIndexByName("Sequel"), -1);
    News();
    // A dead player cannot accept, so the entry is put into the list by hand. With field0 at 1 it
    // is already fulfilled, which leaves death as the reason for the refusal.
    log->quests.emplace_back(Q("Ruins"));
    log->quests.back().field0 = 1;
    log->Complete(Q("Ruins"));
    EXPECT_TRUE(log->HasActive("Ruins")) << "a dead player hands nothing in";
    EXPECT_TRUE(News().empty());
}

TEST_F(QuestTest, AnEntryWhoseQuestIsGoneIsSkippedAndTheOthersStillHear) {
    // The broken entry comes first, so the kill has to get past it before it reaches the wolf
    // quest.
    log->quests.push_back(Quest());
    log->quests.back().name = "Vanished";
    log->Accept(Q("WolfHunt"));
    LogCapture logs;
    Kill("Wolf");
    EXPECT_TRUE(logs.Contains("There is no ScriptableQuest with name=Vanished"));
    EXPECT_EQ(Entry("WolfHunt").field0, 1);
}

}  // namespace
