// The text records of the world state: what one object's record holds, and how the
// records make objects again.
#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/scene/Runtime.h"
#include "persistence/DataFactory.h"
#include "persistence/Vaultiq.h"
#include "persistence/tests/WorldStateFixture.h"

using namespace engine;

namespace {

// C is a Double on purpose: the record is expected to leave it out, while the other four entries
// are written.
ComponentPrint CratePrint(const std::string& a, const std::string& d = "ABC") {
    return {"Crate",
            {{"A", "Int32", a},
             {"B", "Single", "0.5"},
             {"C", "Double", "0"},
             {"D", "String", d},
             {"E", "Boolean", "True"}}};
}

// Transform is listed although the tests do not allow it, so the map for this print holds one
// component. Scale is not set here and comes out as (1, 1, 1).
ObjectPrint ChestPrint() {
    ObjectPrint print;
    print.Tag = "Loot";
    print.Name = "Chest";
    print.Position = Vector3(1.5f, 0, -2);
    print.Rotation = Vector3(0, 90, 0);
    print.Components = {{"Transform", {}}, CratePrint("2")};
    return print;
}

}  // namespace

TEST(WorldStateRecords, OneObjectsRecordHoldsNamePoseAndTheSixTypedFieldsOfAllowedComponents) {
    const ObjectPrint print = ChestPrint();
    const ObjectMap map = Vaultiq::GetObjectMap(print, {"Crate"});
    ASSERT_EQ(map.Components.size(), 1u);
    EXPECT_EQ(
        Vaultiq::SerializeObjects({print}, map),
        "Chest\u24B9(1.5, 0, -2)\u24B9Crate\u24B7A\u24B6Int32\u24B62|B\u24B6Single\u24B60.5|"
        "D\u24B6String\u24B6ABC|E\u24B6Boolean\u24B6True|\u24B7\u24B9(0, 90, 0)\u24B9(1, 1, 1)"
        "\u24B8");
}

// The map decides what is written, not the object at hand: the first print has no Crate, so the
// second one's Crate yields no text at all.
TEST(WorldStateRecords, TheMapComesFromTheTagsFirstObject) {
    ObjectPrint first = ChestPrint();
    first.Components = {{"Transform", {}}};
    const ObjectPrint second = ChestPrint();
    const ObjectMap map = Vaultiq::GetObjectMap(first, {"Crate"});
    EXPECT_TRUE(map.Components.empty());
    EXPECT_EQ(Vaultiq::GetObjectData(second, map), "");
}

TEST(WorldStateRecords, NamesAndTextsLoseTheirSeparators) {
    ObjectPrint print = ChestPrint();
    print.Name = "Ch\u24B9e\u24B8st|";
    print.Components = {CratePrint("2", "a|b\u24B6c\u24B7d\u24B8e\u24B9f")};
    const std::string text =
        Vaultiq::SerializeObjects({print}, Vaultiq::GetObjectMap(print, {"Crate"}));
    EXPECT_EQ(text.substr(0, text.find("\u24B9")), "Ch?e?st?");
    EXPECT_NE(text.find("D\u24B6String\u24B6a?b?c?d?e?f|"), std::string::npos);
    EXPECT_EQ(Vaultiq::CutSeparators("x\u24B6\u24B6y"), "x??y");
}

TEST(WorldStateRecords, ParseValueReadsTheSixTypesAndNothingElse) {
    using V = Vaultiq::Value;
    struct Case {
        const char* text;
        const char* type;
        std::optional<V> expected;
    };
    // The rejected cases mark the limits: 99999999999 is above the Int32 maximum of 2147483647,
    // 12.5 is not cut down to 12, a decimal comma is refused and a Vector3 needs three parts. An
    // empty text is a valid String, and Double is refused even for a plain "2".
    const Case cases[] = {
        {"hello", "String", V(std::string("hello"))},
        {"", "String", V(std::string())},
        {"-12", "Int32", V(-12)},
        {"12.5", "Int32", std::nullopt},
        {"99999999999", "Int32", std::nullopt},
        {"tRUE", "Boolean", V(true)},
        {"yes", "Boolean", std::nullopt},
        {"1E+07", "Single", V(1e7f)},
        {"1,5", "Single", std::nullopt},
        {"(1.0, -2.5)", "Vector2", V(Vector2(1, -2.5f))},
        {"(1.3, 0.0, 0.0)", "Vector3", V(Vector3(1.3f, 0, 0))},
        {" 1 , 2 ,3", "Vector3", V(Vector3(1, 2, 3))},
        {"(1, 2)", "Vector3", std::nullopt},
        {"2", "Double", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        EXPECT_EQ(Vaultiq::ParseValue(c.text, c.type), c.expected);
    }
}

class WorldStateLoadObjects : public WorldStateTest {
protected:
    /// Loads `records` as the store's text of the "Loot" tag from `pattern`.
    int Load(const std::string& records, GameObject* pattern) {
        // Puts the text straight into the store, so these tests need no world file. The key is the
        // one a save uses for the tag, and the result is the number of objects made.
        DataFactory::SetString("Vaultiq_Loot", records);
        return Vaultiq::LoadObjects("Vaultiq_Loot", pattern);
    }
};

TEST_F(WorldStateLoadObjects, RecordsComeBackAsCopiesWithTheirPoseAndFields) {
    // The template's C differs from the "0" in the print, so a C that was read back by mistake
    // would show.
    GameObject* pattern = Template("Loot", [](GameObject& go) { go.AddComponent<Crate>()->C = 7; });
    ObjectPrint print = ChestPrint();
    print.Rotation = Vector3(10, 90, 0);
    print.Scale = Vector3(2, 2, 2);
    // This second Crate block names just V and W, so it leaves the A, B, D and E values checked
    // below alone.
    print.Components.push_back(
        {"Crate", {{"V", "Vector3", "(1.3, 0.0, 0.0)"}, {"W", "Vector2", "(1.0, -2.5)"}}});
    // Two records, the second without rotation and scale.
    const std::string second = "Second\u24B9(4, 5, 6)\u24B9\u24B8";
    ASSERT_EQ(
        Load(Vaultiq::SerializeObjects({print}, Vaultiq::GetObjectMap(print, {"Crate"})) + second,
             pattern),
        2);

    const auto made = Tagged("Loot");
    ASSERT_EQ(made.size(), 2u);
    GameObject* chest = made[0];
    EXPECT_EQ(chest->name(), "Chest");
    EXPECT_EQ(chest->transform()->position(), Vector3(1.5f, 0, -2));
    // Angles are allowed a small rounding error, while position and scale must match exactly.
    EXPECT_LT(Vector3::Distance(chest->transform()->localEulerAngles(), Vector3(10, 90, 0)), 1e-3f);
    EXPECT_EQ(chest->transform()->localScale(), Vector3(2, 2, 2));
    const Crate* crate = chest->GetComponent<Crate>();
    EXPECT_EQ(crate->A, 2);
    EXPECT_EQ(crate->B, 0.5f);
    EXPECT_EQ(crate->C, 7);  // not one of the saved types: the template's value stays
    EXPECT_EQ(crate->D, "ABC");
    EXPECT_TRUE(crate->E);
    EXPECT_EQ(made[1]->name(), "Second");
    EXPECT_EQ(made[1]->transform()->position(), Vector3(4, 5, 6));
    // The second record stops after its empty component field, so scale and rotation keep their
    // defaults.
    EXPECT_EQ(made[1]->transform()->localScale(), Vector3::one);
    EXPECT_EQ(made[1]->transform()->localEulerAngles(), Vector3::zero);
}

TEST_F(WorldStateLoadObjects, VectorFieldsKeepOneDecimalAndRecordVectorsSevenDigits) {
    GameObject* pattern = Template("Loot");
    GameObject* live = Spawn(pattern, "Chest", Vector3(1.234567f, -1e7f, 0.1f));
    // Values chosen to show the rounding: 1.25 is written as 1.3 and 0.04 as 0.0, so the field
    // comes back as (1.3, 0, 0). The position is written with up to seven digits and survives
    // unchanged, with -1e7 spelled -1E+07.
    live->GetComponent<Crate>()->V = Vector3(1.25f, 0.04f, 0);
    UsePatterns({pattern});
    Vaultiq::Save();
    Vaultiq::WaitForSave();
    EXPECT_NE(WorldText().find("(1.234567, -1E+07, 0.1)"), std::string::npos) << WorldText();
    EXPECT_NE(WorldText().find("V\u24B6Vector3\u24B6(1.3, 0.0, 0.0)|"), std::string::npos);
    Vaultiq::Load();
    // The object being replaced lasts until the end of the frame; without this step Tagged could
    // count it beside the restored copy.
    Runtime::Get().Step(0.02f);
    const auto made = Tagged("Loot");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->GetComponent<Crate>()->V, Vector3(1.3f, 0, 0));
    EXPECT_EQ(made[0]->transform()->position(), Vector3(1.234567f, -1e7f, 0.1f));
}

TEST_F(WorldStateLoadObjects, BlocksPairUpAroundEmptyComponentsAndTheLastOfOneTypeDecides) {
    ObjectPrint print;
    print.Name = "Stack";
    print.Components = {{"Marker", {}}, CratePrint("1"), CratePrint("2")};
    const std::string text =
        Vaultiq::SerializeObjects({print}, Vaultiq::GetObjectMap(print, {"Marker", "Crate"}));
    // Each Crate block is written twice, once per map entry of its type.
    EXPECT_NE(text.find("Marker\u24B7\u24B7Crate"), std::string::npos);

    GameObject* pattern = Template("Loot", [](GameObject& go) {
        go.AddComponent<Crate>();
        go.AddComponent<Marker>();
        go.AddComponent<Crate>();
    });
    ASSERT_EQ(Load(text, pattern), 1);
    // The last Crate block holds A = 2, and both Crate components of the copy end up with it, not
    // one value each.
    for (const Crate* crate : Tagged("Loot")[0]->GetComponents<Crate>())
        EXPECT_EQ(crate->A, 2);
}

TEST_F(WorldStateLoadObjects, AComponentWithoutSavedTypesWritesEveryFieldAndReadsNoneBack) {
    GameObject* anchor = GameObject::Create("Anchor");
    GameObject* pattern =
        Template("Loot", [&](GameObject& go) { go.AddComponent<Ballast>()->anchor = anchor; });
    GameObject* live = Spawn(pattern, "Heavy", Vector3::zero);
    // The saved weight of 3 differs from the template's 1, which tells a value read back from one
    // left alone.
    live->GetComponent<Ballast>()->weight = 3;
    // Ballast has to be named here, because UsePatterns allows just Crate by default.
    UsePatterns({pattern}, {"Ballast"});
    Vaultiq::Save();
    Vaultiq::WaitForSave();
    EXPECT_NE(WorldText().find("weight\u24B6Double\u24B63|"), std::string::npos) << WorldText();
    Vaultiq::Load();
    Runtime::Get().Step(0.02f);
    const auto made = Tagged("Loot");
    ASSERT_EQ(made.size(), 1u);
    // Neither field is read back: the copy keeps what the template holds.
    EXPECT_EQ(made[0]->GetComponent<Ballast>()->weight, 1);
    EXPECT_EQ(made[0]->GetComponent<Ballast>()->anchor.get(), anchor);
}

TEST_F(WorldStateLoadObjects, AnEntryThatCannotBeAppliedIsLoggedAndTheOthersStillApply) {
    GameObject* pattern = Template("Loot");
    // Each entry fails at a different point: splitting it into three parts, parsing its value, and
    // storing a parsed number in a text field.
    const std::string bad[] = {
        "A\u24B6Int32",           // no value
        "A\u24B6Int32\u24B6two",  // does not read
        "D\u24B6Int32\u24B65",    // an Int32 for a text field
    };
    std::string entries;
    for (const auto& entry : bad)
        entries += entry + "|";
    // B comes after the failing entries, so its 2.5 shows that loading went on past them. The
    // unknown field "missing" is passed over without an error, which is why three errors are
    // expected and not four.
    entries += "B\u24B6Single\u24B62.5|missing\u24B6Int32\u24B61|";
    LogCapture log;
    ASSERT_EQ(Load("Chest\u24B9(0, 0, 0)\u24B9Crate\u24B7" + entries + "\u24B7\u24B8", pattern), 1);
    const Crate* crate = Tagged("Loot")[0]->GetComponent<Crate>();
    EXPECT_EQ(crate->B, 2.5f);
    EXPECT_EQ(crate->A, 0);
    EXPECT_EQ(crate->D, "ABC");
    EXPECT_EQ(log.ErrorCount(), 3);
    for (const auto& entry : bad)
        EXPECT_TRUE(log.Contains("Very seriously error: " + entry + "\nEx: "));
}

TEST_F(WorldStateLoadObjects, ARecordThatDoesNotReadIsSkippedAndTheRestLoad) {
    GameObject* pattern = Template("Loot");
    // The faults sit ever later in the record. BadScale fails at its last field, after name,
    // position and rotation have read well, and must still leave no half-made object behind.
    const std::string records =
        "NoPosition\u24B8"                                                // one field only
        "Bad\u24B9(1, x, 3)\u24B9\u24B8"                                  // position
        "BadScale\u24B9(1, 2, 3)\u24B9\u24B9(0, 0, 0)\u24B9(1, 1)\u24B8"  // scale
        "Good\u24B9(1, 2, 3)\u24B9\u24B9(0, 0, 0)\u24B9(1, 1, 1)\u24B8";
    LogCapture log;
    EXPECT_EQ(Load(records, pattern), 1);
    // Counted without a frame step, so a skipped record may not even leave an object waiting to be
    // destroyed.
    const auto made = Tagged("Loot");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->name(), "Good");
    EXPECT_EQ(log.WarningCount(), 3);
    EXPECT_TRUE(log.Contains("record 2 of Vaultiq_Loot skipped"));
}
