/*
 * Checks how Resources turns JSON files under a root folder into shared objects, covering order,
 * kinds, references between files, caching and error reports. The fixture points the root at a
 * temporary folder; a test writes its files there before asking for them by path without the
 * ".json" ending. The small reflected types give the loader class names to create and fields to
 * fill. LogCapture collects the errors, so a test can tell a reported failure from a quiet one.
 * UnloadAll empties the refs to loaded assets, which the tests use both to force a fresh load and
 * to see refs go null.
 */
#include "engine/data/Resources.h"

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/data/DataAsset.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// The tests write no file for an icon. A reference such as "Icons/Sword" still yields an object,
// whose name is the last path part and whose path is the whole string.
class TestIcon : public Object {
public:
    std::string path;
};
ROLVEX_REFLECT(TestIcon, void, path);

class TestItem : public DataAsset {
public:
    int maxStack = 1;
    // Wider than int because the cycle test stores 9000000000, which is past the 32-bit maximum of
    // 2147483647.
    long long price = 0;
    Ref<GameObject> drop;
    Ref<TestIcon> icon;
    Ref<TestItem> upgrade;
    // Not in the ROLVEX_REFLECT list below, so it is a plain counter and no asset field. The cycle
    // test expects exactly 1, although Sword is reached a second time through Sword2.
    int enabledCalls = 0;

protected:
    void OnEnable() override { ++enabledCalls; }
};
ROLVEX_REFLECT(TestItem, DataAsset, maxStack, price, drop, icon, upgrade);

class TestWeapon : public TestItem {
public:
    float damage = 0;
};
ROLVEX_REFLECT(TestWeapon, TestItem, damage);

class TestQuest : public DataAsset {
public:
    std::string title;
};
ROLVEX_REFLECT(TestQuest, DataAsset, title);

// Holds both sorts of reference a template can carry: item names an asset by path, while glow
// points by id at an object inside the same template. Instantiate has to keep the first shared and
// redirect the second into the copy.
class TestDrop : public Behaviour {
public:
    Ref<TestItem> item;
    Ref<GameObject> glow;
    int amount = 1;
};
ROLVEX_REFLECT(TestDrop, Behaviour, item, glow, amount);

class ResourcesTest : public ::testing::Test {
protected:
    // folder_ is a fixture member, so its directory already exists when the root is set here.
    void SetUp() override { Resources::SetRoot(folder_.path()); }
    TempFolder folder_;
};

TEST_F(ResourcesTest, LoadAllFindsDerivedKindsInSortedPathOrderEveryRun) {
    // Written out of order, so directory order and sorted order differ.
    folder_.Write("Items/Weapons/Sword.json", R"({"class": "TestWeapon", "damage": 7})");
    folder_.Write("Items/Apple.json", R"({"class": "TestItem", "maxStack": 20})");
    folder_.Write("Quests/Kill.json", R"({"class": "TestQuest", "title": "Kill"})");
    folder_.Write("Items/Zinc.json", R"({"class": "TestItem"})");
    folder_.Write("Axe.json", R"({"class": "TestWeapon"})");
    folder_.Write("Items/Bread.json", R"({"class": "TestItem"})");

    auto names = [] {
        std::vector<std::string> out;
        for (const auto& item : Resources::LoadAll<TestItem>(""))
            out.push_back(item->name());
        return out;
    };
    // The order goes by whole path, not by name: "Items/Weapons/Sword" sorts before "Items/Zinc",
    // so Sword precedes Zinc. Kill is absent because TestQuest does not derive from TestItem.
    const std::vector<std::string> want{"Axe", "Apple", "Bread", "Sword", "Zinc"};
    EXPECT_EQ(names(), want);
    EXPECT_EQ(names(), want);  // from the cache
    Resources::UnloadAll();
    EXPECT_EQ(names(), want);  // a fresh run

    // The folder argument covers subfolders too: Sword is found in Items/Weapons, while Axe, also
    // a TestWeapon, lies outside Items.
    auto weapons = Resources::LoadAll<TestWeapon>("Items");
    ASSERT_EQ(weapons.size(), 1u);
    EXPECT_FLOAT_EQ(weapons[0]->damage, 7);
    EXPECT_EQ(Resources::LoadAll<TestQuest>("").size(), 1u);
    // All six files count, since their classes all derive from DataAsset: three TestItem, two
    // TestWeapon and one TestQuest.
    EXPECT_EQ(Resources::LoadAll<DataAsset>("").size(), 6u);
    EXPECT_TRUE(Resources::LoadAll<TestItem>("Nowhere").empty());
}

TEST_F(ResourcesTest, AssetsReferToAssetsAndTemplatesByPathEvenInCycles) {
    folder_.Write("Items/Sword.json", R"({"class": "TestWeapon", "price": 9000000000,
        "drop": "Templates/Drops/Sword", "icon": "Icons/Sword", "upgrade": "Items/Sword2"})");
    // Closes the loop Sword to Sword2 to Sword. The second mention of Sword has to resolve to the
    // object already being loaded, or loading would never end.
    folder_.Write("Items/Sword2.json", R"({"class": "TestWeapon", "upgrade": "Items/Sword"})");
    folder_.Write("Templates/Drops/Sword.json", R"({"name": "ignored", "components": [
        {"type": "TestDrop", "fields": {"item": "Items/Sword", "glow": {"id": 5}, "amount": 2}}],
        "children": [{"id": 5, "name": "Glow", "position": [0, 1, 0]}]})");

    LogCapture log;
    Ref<TestWeapon> sword = Resources::Load<TestWeapon>("Items/Sword");
    ASSERT_TRUE(sword);
    EXPECT_EQ(log.ErrorCount(), 0) << (log.entries().empty() ? "" : log.entries()[0].message);
    EXPECT_EQ(sword->name(), "Sword");
    EXPECT_EQ(sword->price, 9000000000LL);
    EXPECT_EQ(sword->enabledCalls, 1);
    ASSERT_TRUE(sword->upgrade);
    EXPECT_EQ(sword->upgrade->upgrade.get(), sword.get());
    ASSERT_TRUE(sword->icon);
    EXPECT_EQ(sword->icon->name(), "Sword");
    EXPECT_EQ(sword->icon->path, "Icons/Sword");

    GameObject* prototype = sword->drop.get();
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(prototype->isTemplate());
    EXPECT_EQ(prototype->name(), "Sword");  // the file's name
    // Loading the template by path gives the same prototype that the drop field holds, so a
    // template is shared just as an asset is.
    EXPECT_EQ(prototype, Resources::Load<GameObject>("Templates/Drops/Sword").get());
    // Asking for a component type on a template path returns the component found on that template.
    EXPECT_EQ(Resources::Load<TestDrop>("Templates/Drops/Sword")->amount, 2);
    EXPECT_EQ(Resources::PathOf(prototype), "Templates/Drops/Sword");
    EXPECT_EQ(Resources::PathOf(sword.get()), "Items/Sword");

    GameObject* a = Object::Instantiate(prototype, Vector3(1, 0, 0), Quaternion::identity);
    GameObject* b = Object::Instantiate(prototype, Vector3(2, 0, 0), Quaternion::identity);
    for (GameObject* copy : {a, b}) {
        auto* drop = copy->GetComponent<TestDrop>();
        ASSERT_NE(drop, nullptr);
        // The reference by id follows the copy: each copy's glow is its own Glow child. Were it
        // left on the prototype, changing one copy's glow would alter the template.
        EXPECT_EQ(drop->glow.get(), copy->transform()->Find("Glow")->gameObject());
        EXPECT_NE(drop->glow.get(), prototype->transform()->Find("Glow")->gameObject());
        EXPECT_EQ(drop->item.get(), sword.get());  // assets stay shared
        EXPECT_EQ(drop->amount, 2);
    }

    // Copies in the scene outlive the unload, but their refs to assets go empty. Code that keeps
    // an asset ref has to test it after UnloadAll.
    Resources::UnloadAll();
    EXPECT_FALSE(sword);
    EXPECT_TRUE(a->GetComponent<TestDrop>());
    EXPECT_FALSE(a->GetComponent<TestDrop>()->item);
}

TEST_F(ResourcesTest, BadFilesAreReportedByNameAndSkipped) {
    folder_.Write("Items/Good.json", R"({"class": "TestItem", "maxStack": 5})");
    folder_.Write("Items/Broken.json", R"({"class": "TestItem", "maxStack": )");
    folder_.Write("Items/Alien.json", R"({"class": "NoSuchClass"})");
    folder_.Write("Items/Odd.json", R"({"class": "TestItem", "maxStack": "five", "colour": 1,
                                          "upgrade": "Items/Missing", "price": 3})");
    folder_.Write("Items/List.json", R"([1, 2, 3])");
    folder_.Write("Items/Comp.json", R"({"class": "TestDrop"})");

    LogCapture log;
    // Comp names a real, registered class, so this is refused because of its kind and not because
    // the name is unknown.
    EXPECT_FALSE(Resources::Load<TestItem>("Items/Comp"));  // a component is no asset
    auto items = Resources::LoadAll<TestItem>("Items");
    std::vector<std::string> names;
    for (const auto& i : items)
        names.push_back(i->name());
    // A file that cannot be parsed, names an unknown or non-asset class, or has a list at the top
    // is dropped whole. Odd stays, because a wrong field type, an unknown field or a missing
    // reference costs just that field.
    EXPECT_EQ(names, (std::vector<std::string>{"Good", "Odd"}));
    for (const char* text : {"Broken.json", "Alien.json", "NoSuchClass", "Odd.json", "maxStack",
                             "colour", "Items/Missing", "List.json", "Comp.json"}) {
        EXPECT_TRUE(log.Contains(text)) << text;
    }
    const auto& odd = items[1];
    EXPECT_EQ(odd->maxStack, 1);  // default kept
    EXPECT_EQ(odd->price, 3);     // the rest still read

    // Reported once, not on every request.
    const int errors = log.ErrorCount();
    // Broken already failed during LoadAll, so this request comes back empty without adding to the
    // error count.
    EXPECT_FALSE(Resources::Load<TestItem>("Items/Broken"));
    EXPECT_EQ(log.ErrorCount(), errors);

    for (const char* path : {"../Items/Good", "/etc/passwd", "Items/../../x"})
        EXPECT_FALSE(Resources::Load<TestItem>(path)) << path;
    // One error for each path that would leave the root: a leading parent step, an absolute path,
    // and parent steps in the middle. A missing file or a wrong kind, below, just returns an empty
    // ref.
    EXPECT_EQ(log.ErrorCount(), errors + 3);
    EXPECT_FALSE(Resources::Load<TestItem>("Items/Nothing"));  // missing is quiet
    EXPECT_FALSE(Resources::Load<TestQuest>("Items/Good"));    // other kind

    // Nested past the limit: refused whole, with the file and the limit named.
    std::string tower = R"({"name": "Tower", "children": [)";
    // Each turn opens an object and a list, so 5000 turns add 10000 levels, far past the limit of
    // 256. The closing loop matches them, and the last "]}" closes the outermost pair, so depth is
    // the only thing wrong with the file.
    for (int i = 0; i < 5000; ++i)
        tower += R"({"name": "Floor", "children": [)";
    for (int i = 0; i < 5000; ++i)
        tower += "]}";
    folder_.Write("Templates/Tower.json", tower + "]}");
    // Here the depth comes from bare lists inside a field value, so the limit has to hold there as
    // well as for template children.
    folder_.Write("Items/Deep.json", R"({"class": "TestItem", "maxStack": )" +
                                         std::string(5000, '[') + std::string(5000, ']') + "}");
    for (const std::string path : {"Templates/Tower", "Items/Deep"}) {
        // Clearing per path lets the check below demand exactly one error for each file, rather
        // than one for every level.
        log.Clear();
        EXPECT_FALSE(Resources::Load<Object>(path)) << path;
        EXPECT_EQ(log.ErrorCount(), 1) << path;
        EXPECT_TRUE(log.Contains(path + ".json: lists and objects nested deeper than 256 levels"))
            << path;
    }
}

}  // namespace
}  // namespace engine
