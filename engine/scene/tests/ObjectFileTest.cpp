/*
 * Loads scene objects from JSON, fires the events wired in that JSON, and writes the tree back.
 * Switch holds persistent events and Lamp holds the methods they call; reflection exposes the
 * fields that a record may set, and DeclareMessages the method names that a wired call may use.
 * ReadLive returns the root objects, from which the tests reach children and components. The round
 * trip resets the Runtime between writing and reading, so the second tree cannot lean on the
 * first.
 */
#include "engine/scene/ObjectFile.h"

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/scene/PersistentEvent.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

class Switch : public Behaviour {
public:
    EventList onPress;
    PersistentEvent<int> onCount;
};

class Lamp : public Behaviour {
public:
    int switched = 0;
    std::string lastText;
    Ref<GameObject> lastObject;
    float brightness = 1;
    // -1 until Awake runs, then 1 if the switch and its wired calls were already in place, else 0.
    int awokeSeeingSwitch = -1;
    Ref<Lamp> twin;

protected:
    void DeclareMessages(MessageTable& t) const override {
        t.On("Toggle", &Lamp::Toggle);
        t.On("Show", &Lamp::Show);
        t.On("Point", &Lamp::Point);
    }
    void Awake() override {
        // sw is tested first because a Lamp may have no switch, as in the bad data test, and must
        // not look through an empty reference.
        awokeSeeingSwitch = (sw && sw->onPress.GetPersistentEventCount()) ? 1 : 0;
    }

public:
    void Toggle(int by) { switched += by; }
    void Show(std::string text) { lastText = std::move(text); }
    void Point(GameObject* go) { lastObject = go; }
    Ref<Switch> sw;
};

// Only these three can come from a record. The other members of Lamp note what happened at run
// time and stay unregistered.
ROLVEX_REFLECT(Lamp, Behaviour, brightness, twin, sw);
ROLVEX_REFLECT(Switch, Behaviour, onPress, onCount);

// Object 1 points at 2 and 21 before they are defined, which makes the references forward ones.
// Two calls name an object plus "component"; the third targets the component id 21 directly. "sw"
// and "twin" hold object ids although the fields want components.
const char* kScene = R"([
  {"id": 1, "name": "Switch", "position": [1, 2, 3],
   "components": [{"type": "Switch", "fields": {
       "onPress": [{"target": {"id": 2}, "component": "Lamp", "method": "Toggle", "int": 2},
                   {"target": {"id": 2}, "component": "Lamp", "method": "Show", "string": "on"},
                   {"target": {"id": 21}, "method": "Point", "object": {"id": 1}}],
       "onCount": [{"target": {"id": 2}, "component": "Lamp", "method": "Toggle", "dynamic": true}]
   }}]},
  {"id": 2, "name": "Lamp", "tag": "Respawn", "layer": 4, "rotation": [0, 90, 0],
   "components": [{"type": "Lamp", "id": 21, "fields": {"brightness": 0.5, "sw": {"id": 1},
                                                       "twin": {"id": 3}}}],
   "children": [{"id": 3, "name": "Bulb", "active": false, "scale": [2, 2, 2],
                 "components": [{"type": "Lamp"}]}]}
])";

class ObjectFileTest : public ::testing::Test {};

TEST_F(ObjectFileTest, ReferencesResolveForwardAndWiredCallsReachTheirTargets) {
    LogCapture log;
    auto roots = ObjectFile::ReadLive(nlohmann::json::parse(kScene), nullptr, "Test.json");
    EXPECT_EQ(log.ErrorCount(), 0) << (log.entries().empty() ? "" : log.entries()[0].message);
    // Only roots are returned: Bulb, a child of Lamp, is not counted.
    ASSERT_EQ(roots.size(), 2u);
    GameObject* lampObject = roots[1];
    auto* lamp = lampObject->GetComponent<Lamp>();
    auto* sw = roots[0]->GetComponent<Switch>();
    ASSERT_TRUE(lamp && sw);
    EXPECT_EQ(lamp->sw.get(), sw);  // object id where a component is wanted
    EXPECT_EQ(lamp->twin.get(), lampObject->transform()->GetChild(0)->GetComponent<Lamp>());
    EXPECT_EQ(lamp->awokeSeeingSwitch, 1);  // fields were in place before Awake
    EXPECT_FLOAT_EQ(lamp->brightness, 0.5f);
    EXPECT_EQ(lampObject->tag(), "Respawn");
    EXPECT_EQ(lampObject->layer(), 4);
    EXPECT_EQ(roots[0]->transform()->position(), Vector3(1, 2, 3));
    EXPECT_FALSE(lamp->twin->gameObject()->activeSelf());
    EXPECT_EQ(lamp->twin->transform()->localScale(), Vector3(2, 2, 2));

    sw->onPress.Invoke();
    EXPECT_EQ(lamp->switched, 2);
    EXPECT_EQ(lamp->lastText, "on");
    // The "object" argument, id 1, was resolved to the live Switch object.
    EXPECT_EQ(lamp->lastObject.get(), roots[0]);
    sw->onCount.Invoke(5);
    // A "dynamic" call passes on the value given to Invoke instead of a stored one: 2 + 5 = 7.
    EXPECT_EQ(lamp->switched, 7);

    int heard = 0;
    const int id = sw->onPress.AddListener([&] { ++heard; });
    sw->onPress.Invoke();
    sw->onPress.RemoveListener(id);
    sw->onPress.Invoke();
    // The listener heard the first Invoke only, while the wired Toggle ran in both: 7 + 2 + 2 =
    // 11.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(lamp->switched, 11);
}

TEST_F(ObjectFileTest, BadDataIsReportedWithTheFileAndTheRestLoads) {
    // Every mistake has its own word in the list checked below: a layer of 77, a position of two
    // numbers, an unknown component type, misspelled keys, id 1 on two objects, id 99 on none, and
    // an entry that is not an object.
    const char* bad = R"([
      {"id": 1, "name": "A", "layer": 77, "position": [1, 2],
       "components": [{"type": "NoSuchComponent"},
                      {"type": "Lamp", "fields": {"brightness": "bright", "nope": 1,
                                                  "twin": {"id": 99}}}]},
      {"id": 1, "name": "B", "compnents": [],
       "components": [{"type": "Lamp", "fields": {"brightness": 3}, "feilds": {}}]},
      42
    ])";
    LogCapture log;
    auto roots = ObjectFile::ReadLive(nlohmann::json::parse(bad), nullptr, "Broken.json");
    // The bare 42 is dropped, but an object with a repeated id is still created.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_NE(roots[0]->GetComponent<Lamp>(), nullptr);
    // A value of the wrong kind leaves the field at its initial 1.
    EXPECT_FLOAT_EQ(roots[0]->GetComponent<Lamp>()->brightness, 1.0f);
    EXPECT_FLOAT_EQ(roots[1]->GetComponent<Lamp>()->brightness, 3.0f);
    for (const char* text : {"layer", "position", "NoSuchComponent", "brightness", "nope", "99",
                             "used twice", "42", "compnents", "feilds"}) {
        EXPECT_TRUE(log.Contains(text)) << text;
    }
    // Holds for all captured entries, so a new message from the reader must also carry the file
    // name.
    for (const auto& e : log.entries())
        EXPECT_NE(e.message.find("Broken.json"), std::string::npos) << e.message;

    // A root that is not an array gives an empty result.
    EXPECT_TRUE(ObjectFile::ReadLive(nlohmann::json::object(), nullptr, "x").empty());
}

TEST_F(ObjectFileTest, WrittenRecordsReadBackToTheSameTree) {
    auto roots = ObjectFile::ReadLive(nlohmann::json::parse(kScene), nullptr, "Test.json");
    const nlohmann::json written = ObjectFile::Write({roots[0], roots[1]});
    // Destroys the first tree. The pointers in roots must not be used from here on; only the JSON
    // is.
    Runtime::Get().Reset();

    LogCapture log;
    auto again = ObjectFile::ReadLive(written, nullptr, "Again.json");
    EXPECT_EQ(log.ErrorCount(), 0);
    ASSERT_EQ(again.size(), 2u);
    auto* lamp = again[1]->GetComponent<Lamp>();
    auto* sw = again[0]->GetComponent<Switch>();
    EXPECT_EQ(lamp->sw.get(), sw);
    EXPECT_EQ(lamp->twin->gameObject()->name(), "Bulb");
    EXPECT_EQ(lamp->twin->transform()->localScale(), Vector3(2, 2, 2));
    sw->onPress.Invoke();
    EXPECT_EQ(lamp->switched, 2);
    // Compares whole documents, so Write must not let through anything that differs between the
    // two live trees, such as an id tied to one run.
    EXPECT_EQ(ObjectFile::Write({again[0], again[1]}), written);
}

}  // namespace
}  // namespace engine
