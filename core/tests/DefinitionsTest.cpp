/*
 * These tests build the game's definitions in code and compare their tooltip text, look a few
 * entries up in the content registries, and follow chatBox's floating messages from creation to
 * removal. The skill and quest tests need small concrete subclasses whose overrides give fixed
 * answers, since only the text is examined. The floating-text tests share a fixture that prepares
 * a template, a holder and a target, then steps one frame. After that, each call to chatBox::fm
 * should leave one child under the holder, and the tests read position, label and lifetime from
 * there.
 */
#include <gtest/gtest.h>

#include "core/ScriptableQuest.h"
#include "core/ScriptableRecipe.h"
#include "core/ScriptableSkill.h"
#include "core/chatBox.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Runtime.h"

using namespace engine;

namespace {

class PlainSkill : public ScriptableSkill {
public:
    bool Apply(Skills*, int, const Vector3&) override { return true; }
};

class PlainQuest : public ScriptableQuest {
public:
    bool IsFulfilled(GameObject*, const Quest&) override { return false; }
};

TEST(DefinitionsTest, SkillToolTipShowsLevelOneRequirements) {
    PlainSkill skill;
    skill.SetName("Fireball");
    skill.toolTip =
        "{NAME} L{LEVEL}: {MANACOSTS} mana, {CASTTIME} cast, {COOLDOWN} cd, {CASTRANGE} m";
    // Level-dependent pairs hold the level 1 value and the change for each further level, so mana
    // at level 3 is 10 + 2 × 5 = 20, and the cooldown is 90 - 2 × 10 = 70 s, shown as 1m 10s.
    skill.manaCosts = {10, 5};
    skill.castTime = {1.5f, 0};
    skill.cooldown = {90, -10};
    skill.castRange = {12.5f, 0};
    skill.requiredLevel = {2, 3};
    skill.requiredSkillExperience = {100, 50};
    PlainSkill spark;
    spark.SetName("Spark");
    skill.predecessor = &spark;
    skill.predecessorLevel = 2;
    // Passing true appends the requirements. They stay at their level 1 values even though level 3
    // is described: by the per-level rule they would otherwise read 8 and 200.
    EXPECT_EQ(skill.ToolTip(3, true),
              "Fireball L3: 20 mana,  1.5s cast,  1m 10s cd, 12.5 m"
              "\n<b><i>Required Level: 2</i></b>\n<b><i>Required Skill Exp.: 100</i></b>\n"
              "<b><i>Required Skill: Spark Lv. 2 </i></b>\n");
    // Without the second argument the requirement lines are left out, although the skill still has
    // them.
    EXPECT_EQ(skill.ToolTip(1), "Fireball L1: 10 mana,  1.5s cast,  1m 30s cd, 12.5 m");
}

TEST(DefinitionsTest, QuestToolTipWithoutRewardItem) {
    PlainQuest quest;
    quest.SetName("Wolves");
    quest.toolTip = "{NAME}: {REWARDGOLD} gold, {REWARDEXPERIENCE} xp, item [{REWARDITEM}]";
    quest.rewardGold = 50;
    quest.rewardExperience = 120;
    // A quest with no reward item replaces its placeholder with nothing, leaving the brackets
    // empty, and neither a player nor a filled-in quest state is needed.
    EXPECT_EQ(quest.ToolTip(nullptr, Quest()), "Wolves: 50 gold, 120 xp, item []");
}

TEST(DefinitionsTest, ContentRegistriesBuild) {
    // A lower bound rather than an exact count lets content be added without touching this test.
    EXPECT_GT(ScriptableItem::dict().Count(), 10u);
    EXPECT_NE(ScriptableItem::dict().TryGet("IronSword"), nullptr);
    EXPECT_TRUE(ScriptableRecipe::dict().ContainsKey("Arrow"));
    EXPECT_FALSE(ScriptableRecipe::dict().ContainsKey("IronIngot"));  // furnace only
}

class FloatingTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed keeps the heights the same from run to run, so the check that two messages
        // differ cannot fail by chance.
        Random::InitState(5);
        auto* box = GameObject::Create("chat")->AddComponent<chatBox>();
        box->textc = Resources::Load<GameObject>("Templates/FloatingText");
        // A fatal failure during set-up keeps the test body from running, so no test goes on
        // without a template.
        ASSERT_TRUE(box->textc);
        box->Holder1 = GameObject::Create("holder");
        target = GameObject::Create("target");
        target->transform()->SetPosition({2, 0, 3});
        Runtime::Get().Step(0.01f);  // chatBox publishes at start
    }

    // Goes through the static holder, so it may only be called once the set-up's frame has run.
    std::vector<GameObject*> Texts() const {
        std::vector<GameObject*> out;
        for (Transform* t : chatBox::Holder->transform()->children())
            out.push_back(t->gameObject());
        return out;
    }
    GameObject* target = nullptr;
};

TEST_F(FloatingTextTest, MessagesAppearInTheHeightBandAndVanish) {
    chatBox::fm("12", Color::red, target->transform());
    chatBox::fm("12", Color::red, target->transform());
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    for (GameObject* t : texts) {
        const float h = t->transform()->position().y;
        // The target stands at y 0, so these world heights are also the offsets above it.
        EXPECT_GE(h, 1.3636364f);
        EXPECT_LE(h, 1.6500001f);
        auto* label = t->GetComponent<TextMesh>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, "12");
        EXPECT_EQ(label->color, Color::red);
    }
    EXPECT_NE(texts[0]->transform()->position().y, texts[1]->transform()->position().y);

    // 0.03 m a frame, independent of frame time.
    const float before = texts[0]->transform()->position().y;
    Runtime::Get().StepFrames(10, 1.0f / 60);
    EXPECT_NEAR(texts[0]->transform()->position().y - before, 0.3f, 1e-4f);
    // The reference turns false once the object is destroyed, whereas the raw pointer would
    // dangle. In total 10 + 90 = 100 frames of 1/60 s pass, about 1.67 s.
    Ref<GameObject> first(texts[0]);
    Runtime::Get().StepFrames(90, 1.0f / 60);  // past 1.5 s
    EXPECT_FALSE(first);
}

TEST_F(FloatingTextTest, CameraMessagesShowAtTheMarker) {
    auto* cam = GameObject::Create("cam");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->transform()->SetPosition({0, 10, 0});
    auto* marker = GameObject::Create("marker");
    marker->SetTag("camText");
    marker->transform()->SetPosition({5, 1, 5});
    chatBox::fm("(saved game)", Color::green, cam->transform());
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    const Vector3 p = texts[0]->transform()->position();
    EXPECT_FLOAT_EQ(p.x, 5);
    EXPECT_FLOAT_EQ(p.z, 5);
    // The marker is at y 1 and the lowest offset is about 1.36, so the text is at 2.36 or higher.
    // The x and z of 5 show that the marker's place is used and not the camera's.
    EXPECT_GT(p.y, 2.3f);

    Object::DestroyImmediate(marker);
    chatBox::fm("lost", Color::green, cam->transform());  // no marker: nowhere to show
    // No frame has passed since the first message, so that one still counts and the second added
    // nothing.
    EXPECT_EQ(Texts().size(), 1u);
}

}  // namespace
