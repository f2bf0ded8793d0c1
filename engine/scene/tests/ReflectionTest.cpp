/*
 * Checks what registered types allow: creating components by name, reading and writing fields as
 * text or JSON, copying fields and remapping references. Crate is registered with the macro and
 * BigCrate with the Reflect builder, and the base link between them makes the inherited fields
 * part of BigCrate's list. The tests then work through Reflection with a type or field name and
 * compare the result with the plain C++ members.
 */
#include "engine/scene/Reflect.h"
#include "engine/scene/Reflection.h"

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// Angry is 5 rather than 1, so a lookup that mixed up position and value would show.
enum class Mood { Calm, Angry = 5 };
ROLVEX_REFLECT_ENUM(Mood, Calm, Angry);

struct LootLine {
    std::string item;
    int count = 1;
    Ref<GameObject> marker;
};
// void stands for "no base". Such a type is a value inside other fields, and CreateComponent
// refuses it.
ROLVEX_REFLECT(LootLine, void, item, count, marker);

// The initial values matter to the tests: refused input is checked by the field keeping them, for
// instance hits staying at 3.
class Crate : public Behaviour {
public:
    int hits = 3;
    float weight = 1.5f;
    bool locked = false;
    std::string label = "crate";
    Vector2 size{1, 2};
    Vector3 offset;
    Mood mood = Mood::Calm;
    std::vector<LootLine> loot;
    std::vector<int> codes;
    Ref<GameObject> target;
    Ref<Transform> anchor;

    int secret() const { return secret_; }
    // Doubling tells a write through the setter from a direct store: SetSecret(5) leaves 10.
    void SetSecret(int v) { secret_ = v * 2; }

private:
    int secret_ = 0;
};
// The order of names here is the order in which AllFields returns them, so moving one breaks the
// expected lists below.
ROLVEX_REFLECT(Crate, Behaviour, hits, weight, locked, label, size, offset, mood, loot, codes,
               target, anchor);

class BigCrate : public Crate {
public:
    int extra = 0;
};
// The variable exists so that its initialiser registers the type. "secret" is a Property: it is
// read and written through the two methods, never through the private member.
static const auto bigCrateType = Reflect<BigCrate>("BigCrate")
                                     .Base<Crate>()
                                     .Field("extra", &BigCrate::extra)
                                     .Property("secret", &BigCrate::secret, &BigCrate::SetSecret);

class ReflectionTest : public ::testing::Test {};

TEST_F(ReflectionTest, RegistersNamesBasesAndFieldsInOrder) {
    const TypeInfo* big = Reflection::Find("BigCrate");
    ASSERT_NE(big, nullptr);
    ASSERT_NE(big->base(), nullptr);
    EXPECT_EQ(big->base()->name(), "Crate");
    EXPECT_TRUE(big->IsA(*Reflection::Find("Behaviour")));
    EXPECT_TRUE(big->isComponent());

    std::vector<std::string> names, types;
    // Fields come base first: "enabled" from Behaviour, then those of Crate, then those of
    // BigCrate.
    for (const FieldInfo* f : big->AllFields()) {
        names.push_back(f->name());
        types.push_back(f->typeName());
    }
    const std::vector<std::string> wantNames{"enabled", "hits",   "weight", "locked", "label",
                                             "size",    "offset", "mood",   "loot",   "codes",
                                             "target",  "anchor", "extra",  "secret"};
    // Type names differ from the C++ spelling: int is Int32, float is Single, a vector is its
    // element type plus [], and a Ref shows the type it points to.
    const std::vector<std::string> wantTypes{
        "Boolean", "Int32",      "Single",  "Boolean",    "String",    "Vector2", "Vector3",
        "Mood",    "LootLine[]", "Int32[]", "GameObject", "Transform", "Int32",   "Int32"};
    EXPECT_EQ(names, wantNames);
    EXPECT_EQ(types, wantTypes);
}

TEST_F(ReflectionTest, CreatesComponentsByNameOnlyForCreatableComponents) {
    auto made = Reflection::CreateComponent("BigCrate");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<BigCrate*>(made.get()), nullptr);

    LogCapture log;
    EXPECT_EQ(Reflection::CreateComponent("NoSuchThing"), nullptr);
    EXPECT_EQ(Reflection::CreateComponent("Behaviour"), nullptr);  // not creatable
    EXPECT_EQ(Reflection::CreateComponent("LootLine"), nullptr);   // a value struct
    // One error for each refused name: unknown, not creatable, and not a component.
    EXPECT_EQ(log.ErrorCount(), 3);
    EXPECT_TRUE(log.Contains("NoSuchThing"));
}

TEST_F(ReflectionTest, TextFormsReadBackAndRejectBadText) {
    GameObject* go = GameObject::Create("c");
    auto* crate = go->AddComponent<BigCrate>();
    struct Case {
        const char* field;
        const char* text;
        const char* readsBack;  // null: rejected, field unchanged
    };
    // The cases share one crate and run in order, so a rejected text must leave the value of the
    // case before it: after "-7", both "4.5" and "99999999999", which is too big for an int, still
    // read back as "-7". Vectors are written with one decimal, so 1.25 reads back as 1.3. "secret"
    // goes through the doubling setter, so 4 becomes 8.
    const Case cases[] = {
        {"hits", "42", "42"},
        {"hits", "-7", "-7"},
        {"hits", "4.5", nullptr},
        {"hits", "99999999999", nullptr},
        {"weight", "0.1", "0.1"},
        {"weight", "1E+07", "1E+07"},
        {"weight", "abc", nullptr},
        {"locked", "TRUE", "True"},
        {"locked", "false", "False"},
        {"locked", "yes", nullptr},
        {"label", "a|b", "a|b"},
        {"size", "(1.25, -2.5)", "(1.3, -2.5)"},
        {"offset", "(0.04, 1.5, 2)", "(0.0, 1.5, 2.0)"},
        {"offset", "(1, 2)", nullptr},
        {"mood", "Angry", "Angry"},
        {"mood", "Sleepy", nullptr},
        {"secret", "4", "8"},
    };
    for (const Case& c : cases) {
        // Taken before the write, to compare with when the text is rejected.
        const std::string before = Reflection::GetText(*crate, c.field);
        const bool ok = Reflection::SetText(*crate, c.field, c.text);
        EXPECT_EQ(ok, c.readsBack != nullptr) << c.field << " = " << c.text;
        EXPECT_EQ(Reflection::GetText(*crate, c.field), c.readsBack ? c.readsBack : before)
            << c.field << " = " << c.text;
    }
}

TEST_F(ReflectionTest, JsonRoundTripsNestedValuesAndReportsWhatDoesNotFit) {
    GameObject* go = GameObject::Create("c");
    auto* crate = go->AddComponent<Crate>();
    std::string error;
    EXPECT_TRUE(Reflection::SetJson(*crate, "loot",
                                    nlohmann::json::parse(R"([{"item":"Apple","count":4},
                                                                {"item":"Pear"}])"),
                                    &error))
        << error;
    ASSERT_EQ(crate->loot.size(), 2u);
    EXPECT_EQ(crate->loot[0].item, "Apple");
    EXPECT_EQ(crate->loot[0].count, 4);
    EXPECT_EQ(crate->loot[1].count, 1);  // default kept
    EXPECT_EQ(Reflection::GetJson(*crate, "loot")[1]["item"], "Pear");

    EXPECT_TRUE(Reflection::SetJson(*crate, "mood", "Angry"));
    EXPECT_EQ(crate->mood, Mood::Angry);
    EXPECT_EQ(Reflection::GetJson(*crate, "mood"), "Angry");

    // Wrong shapes leave the field as it was and say why.
    EXPECT_FALSE(
        Reflection::SetJson(*crate, "loot", nlohmann::json::parse(R"([{"itme":"x"}])"), &error));
    // The message must name the misspelled key, not just say that the list was refused.
    EXPECT_NE(error.find("itme"), std::string::npos);
    // The refused array had one entry, so a size of 2 shows that the old list was left alone.
    EXPECT_EQ(crate->loot.size(), 2u);
    // The first element fits and the second is a string; one bad element refuses the whole list.
    EXPECT_FALSE(Reflection::SetJson(*crate, "codes", nlohmann::json::parse("[1, \"2\"]"), &error));
    // 1e12 is a whole number but beyond the range of an int, so it is refused rather than cut
    // down.
    EXPECT_FALSE(Reflection::SetJson(*crate, "hits", 1e12, &error));
    EXPECT_EQ(crate->hits, 3);
    EXPECT_FALSE(Reflection::SetJson(*crate, "nope", 1, &error));
    // File ids mean nothing outside a scene.
    EXPECT_FALSE(
        Reflection::SetJson(*crate, "target", nlohmann::json::parse(R"({"id":1})"), &error));
}

TEST_F(ReflectionTest, CopyAndRemapReachReferencesInsideListsAndStructs) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    auto* src = a->AddComponent<BigCrate>();
    src->hits = 9;
    src->target = a;
    src->anchor = a->transform();
    src->loot = {{"x", 2, Ref<GameObject>(a)}};
    src->SetSecret(5);
    auto* dst = b->AddComponent<BigCrate>();
    Reflection::CopyFields(*dst, *src);
    EXPECT_EQ(dst->hits, 9);
    // src holds 10 after SetSecret(5). The copy reads 10 through the getter and the setter stores
    // 20.
    EXPECT_EQ(dst->secret(), 20);  // through the setter, which doubles
    EXPECT_EQ(dst->target.get(), a);

    // A transform is a different Object from its GameObject, so it needs its own mapping for
    // anchor to follow.
    Reflection::RemapReferences(*dst, [&](Object* o) -> Object* {
        if (o == a) return b;
        if (o == a->transform()) return b->transform();
        return nullptr;
    });
    EXPECT_EQ(dst->target.get(), b);
    EXPECT_EQ(dst->anchor.get(), b->transform());
    // This reference sits in a struct inside a list, so the remapping has to descend through both.
    EXPECT_EQ(dst->loot[0].marker.get(), b);
    // Only dst was passed in; the source keeps its own references.
    EXPECT_EQ(src->target.get(), a);
}

}  // namespace
}  // namespace engine
