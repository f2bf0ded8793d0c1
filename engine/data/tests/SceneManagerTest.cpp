/*
 * Checks that scenes described in JSON files are opened, replaced, added and unloaded as asked,
 * and that a failed load leaves the open ones untouched. The fixture writes a build list and a
 * handful of scene files into a temporary folder and points SceneManager at it. Plain loads take
 * effect before the call returns; async ones advance only as Frame steps the runtime, so those
 * tests count frames. The shared counter destroyed shows when a scene's components have gone.
 */
#include "engine/data/SceneManager.h"

#include <gtest/gtest.h>

#include "engine/base/LogCapture.h"
#include "engine/data/Resources.h"
#include "engine/data/tests/TempFolder.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// Global because OnDestroy has no other way to reach the running test. SetUp sets it back to zero,
// so counts from an earlier test do not carry over.
int destroyed = 0;

class Keeper : public Behaviour {
public:
    Ref<GameObject> partner;
    std::string note;

protected:
    void OnDestroy() override { ++destroyed; }
};
ROLVEX_REFLECT(Keeper, Behaviour, partner, note);

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::SetScenesFolder(folder_.path());
        Resources::SetRoot(folder_.At("Resources"));
        // A scene's build index is its position in this list: Menu 0, Town 1 1, Levels/Crypt 2.
        // Loose and Broken have files but no entry.
        folder_.Write("build.json", R"({"scenes": ["Menu", "Town 1", "Levels/Crypt"]})");
        folder_.Write("Menu.json", R"({"objects": [{"name": "MenuRoot"}]})");
        // Gate refers to id 2, which appears later in the file, so references can be filled in
        // only once the objects they name exist.
        folder_.Write("Town 1.json", R"({"objects": [
            {"id": 1, "name": "Gate", "components": [{"type": "Keeper",
                                                       "fields": {"partner": {"id": 2}}}]},
            {"id": 2, "name": "Well"}]})");
        folder_.Write("Levels/Crypt.json", R"({"objects": [{"name": "Coffin"}]})");
        folder_.Write("Loose.json", R"({"objects": [{"name": "LooseThing"}]})");
        // Cut off in the middle of an object, so parsing fails after a name has already been read.
        folder_.Write("Broken.json", R"({"objects": [{"name": "Half")");
        destroyed = 0;
    }
    // Gives names in opening order. A scene's name is the last part of its path, so "Levels/Crypt"
    // shows up as "Crypt".
    static std::vector<std::string> OpenNames() {
        std::vector<std::string> out;
        for (Scene* s : SceneManager::GetOpenScenes())
            out.push_back(s->name());
        return out;
    }
    static void Frame() { Runtime::Get().Step(1.0f / 60); }
    TempFolder folder_;
};

TEST_F(SceneManagerTest, SingleLoadReplacesScenesButKeepsKeepAcrossScenes) {
    GameObject* keep = GameObject::Create("Music");
    Object::KeepAcrossScenes(keep);
    GameObject* old = GameObject::Create("Old");
    // The raw pointer old dangles once its scene is replaced. The Ref turns empty instead, which
    // makes the later check possible.
    Ref<GameObject> oldRef(old);

    Scene* town = SceneManager::LoadScene("Town 1");
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene(), town);
    EXPECT_EQ(town->buildIndex(), 1);
    // Music is still alive at this point, yet just one scene is listed: whatever holds kept
    // objects does not count as an open scene.
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"Town 1"});
    EXPECT_FALSE(oldRef);
    EXPECT_TRUE(keep->alive());
    GameObject* gate = GameObject::Find("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->scene(), town);
    EXPECT_EQ(gate->GetComponent<Keeper>()->partner.get(), GameObject::Find("Well"));

    Scene* crypt = SceneManager::LoadScene(2);
    ASSERT_NE(crypt, nullptr);
    EXPECT_EQ(crypt->name(), "Crypt");
    EXPECT_EQ(SceneManager::GetSceneByBuildIndex(2), crypt);
    EXPECT_EQ(destroyed, 1);  // the town's keeper went with its scene
    EXPECT_TRUE(keep->alive());

    // Not in the build list but present: loads with build index -1.
    Scene* loose = SceneManager::LoadScene("Loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->buildIndex(), -1);
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheBaseScene) {
    Scene* town = SceneManager::LoadScene("Town 1");
    int loadedEvents = 0;
    // Adding 1 for an additive event and 100 for any other means a total of 1 proves both that the
    // event fired once and that it carried the right mode.
    const int id = SceneManager::sceneLoaded.Add([&](Scene*, LoadSceneMode mode) {
        loadedEvents += mode == LoadSceneMode::Additive ? 1 : 100;
    });
    Scene* crypt = SceneManager::LoadScene("Levels/Crypt", LoadSceneMode::Additive);
    // The handler captures a local by reference, so it has to go before the test returns. Removing
    // it ahead of the ASSERT matters, since a failed ASSERT returns at once.
    SceneManager::sceneLoaded.Remove(id);
    ASSERT_NE(crypt, nullptr);
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"Town 1", "Crypt"}));
    EXPECT_EQ(SceneManager::GetActiveScene(), town);
    EXPECT_NE(GameObject::Find("Gate"), nullptr);
    EXPECT_NE(GameObject::Find("Well"), nullptr);
    EXPECT_EQ(GameObject::Find("Coffin")->scene(), crypt);
    EXPECT_EQ(destroyed, 0);
    // Gate and Well are the town's two roots. Coffin belongs to the crypt, so an additive load
    // does not merge its objects into the base scene.
    EXPECT_EQ(town->rootCount(), 2);
}

TEST_F(SceneManagerTest, BadScenesLeaveTheOpenScenesAlone) {
    SceneManager::LoadScene("Town 1");
    LogCapture log;
    for (const char* name : {"Broken", "Missing", "../Menu", "/etc/passwd", ""})
        EXPECT_EQ(SceneManager::LoadScene(name), nullptr) << name;
    EXPECT_EQ(SceneManager::LoadScene(7), nullptr);
    EXPECT_EQ(SceneManager::LoadSceneAsync("Missing"), nullptr);
    // Five bad names, one index beyond the three build entries and one async request make seven:
    // each failed call logs exactly one error.
    EXPECT_EQ(log.ErrorCount(), 7);
    EXPECT_TRUE(log.Contains("Broken.json"));
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"Town 1"});
    EXPECT_NE(GameObject::Find("Gate"), nullptr);
}

TEST_F(SceneManagerTest, AFileNestedTooDeepIsRefusedWholeWithTheLimitNamed) {
    // Children of children, thousands deep: read naively, this runs out of stack.
    std::string deep = R"({"objects": [)";
    // Each turn opens an object and a list, so the depth grows by two and passes 256 after fewer
    // than 130 turns.
    for (int i = 0; i < 5000; ++i)
        deep += R"({"name": "Level", "children": [)";
    for (int i = 0; i < 5000; ++i)
        deep += "]}";
    folder_.Write("Deep.json", deep + "]}");
    SceneManager::LoadScene("Menu");
    LogCapture log;
    EXPECT_EQ(SceneManager::LoadScene("Deep"), nullptr);
    ASSERT_EQ(log.ErrorCount(), 1);
    EXPECT_TRUE(log.Contains("Deep.json")) << log.entries()[0].message;
    EXPECT_TRUE(log.Contains("deeper than 256 levels")) << log.entries()[0].message;
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"Menu"});
    // None of the shallow levels was created either, so the refusal comes before anything reaches
    // a scene.
    EXPECT_EQ(GameObject::Find("Level"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    SceneManager::LoadScene("Menu");
    auto town = SceneManager::LoadSceneAsync(1);
    ASSERT_NE(town, nullptr);
    // Set before the first Frame, while progress is still 0, so the load cannot activate ahead of
    // the flag.
    town->allowSceneActivation = false;
    auto crypt = SceneManager::LoadSceneAsync("Levels/Crypt", LoadSceneMode::Additive);
    EXPECT_FALSE(town->isDone());
    EXPECT_EQ(town->progress(), 0.0f);

    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(town->progress(), 0.9f);
    EXPECT_FALSE(town->isDone());
    EXPECT_FALSE(crypt->isDone());  // waits behind the held load
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"Menu"});

    town->allowSceneActivation = true;
    // One frame finishes the released load and the next finishes the one behind it. The order
    // matters: the town load replaces all open scenes, so a crypt added earlier would have been
    // thrown out.
    Frame();
    EXPECT_TRUE(town->isDone());
    EXPECT_EQ(town->progress(), 1.0f);
    EXPECT_EQ(town->scene(), SceneManager::GetActiveScene());
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"Town 1"});
    Frame();
    EXPECT_TRUE(crypt->isDone());
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"Town 1", "Crypt"}));

    // Unloading goes by the scene's short name, not the "Levels/Crypt" path it was loaded from,
    // and takes effect on the next frame.
    auto unload = SceneManager::UnloadSceneAsync("Crypt");
    ASSERT_NE(unload, nullptr);
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"Town 1"});
    LogCapture log;
    // Refused with a null operation, so at least one scene stays open.
    EXPECT_EQ(SceneManager::UnloadSceneAsync("Town 1"), nullptr);  // the last one
    EXPECT_EQ(SceneManager::UnloadSceneAsync("Nowhere"), nullptr);
}

TEST_F(SceneManagerTest, WaitingLoadsStartByPriority) {
    std::vector<std::string> order;
    auto track = [&](const std::shared_ptr<SceneOperation>& op) {
        // Handlers are attached after the requests but before any Frame, so no completion can be
        // missed.
        op->completed.Add([&order](SceneOperation& o) { order.push_back(o.scene()->name()); });
    };
    auto low = SceneManager::LoadSceneAsync("Menu", LoadSceneMode::Additive);
    auto high = SceneManager::LoadSceneAsync("Loose", LoadSceneMode::Additive);
    auto mid = SceneManager::LoadSceneAsync("Levels/Crypt", LoadSceneMode::Additive);
    // Priorities may change after queuing, as long as the loads have not started. Crypt keeps its
    // default, which falls between -1 and 5, so it finishes second even though it was requested
    // last.
    low->priority = -1;
    high->priority = 5;
    for (const auto& op : {low, high, mid})
        track(op);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"Loose", "Crypt", "Menu"}));
}

}  // namespace
}  // namespace engine
