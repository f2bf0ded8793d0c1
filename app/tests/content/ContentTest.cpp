// Everything the game ships under content/ loads in a program linked as the game is:
// every asset class, component type and asset reference a file names is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/LogCapture.h"
#include "engine/data/Application.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kContent = fs::path(ROLVEX_SOURCE_DIR) / "content";

/// The .json files below `folder`, as paths relative to it without extension, sorted.
std::vector<std::string> JsonFilesUnder(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // Gives the path form that Resources::Load is called with: a/b.json below the folder
        // becomes a/b, with forward slashes on every platform.
        fs::path relative = fs::relative(entry.path(), folder);
        out.push_back(relative.replace_extension().generic_string());
    }
    // Directory iteration has no set order; sorting makes the files load and fail in the same
    // order on every machine.
    std::sort(out.begin(), out.end());
    return out;
}

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    // With exceptions off, malformed text gives a discarded value instead of a throw. A file that
    // can't be opened reads as empty input and ends the same way, so the callers' is_object checks
    // report both.
    return json::parse(in, nullptr, false);
}

/// Component type names of an object record and its children.
void CollectComponentTypes(const json& record, std::vector<std::string>& out) {
    // Walks the tree depth first, an object's own components before its children's. Names are
    // appended to out and repeats are kept; a record of another kind adds nothing.
    if (!record.is_object()) return;
    if (auto it = record.find("components"); it != record.end() && it->is_array()) {
        for (const json& c : *it) {
            // The contains check has to come first, because indexing a const object with a missing
            // key is undefined. Entries without a string type are passed over silently.
            if (c.is_object() && c.contains("type") && c["type"].is_string())
                out.push_back(c["type"].get<std::string>());
        }
    }
    if (auto it = record.find("children"); it != record.end() && it->is_array()) {
        for (const json& child : *it)
            CollectComponentTypes(child, out);
    }
}

/// Failures for each component type in `types` that the program can't make.
void ExpectComponentTypes(const std::string& file, const std::vector<std::string>& types) {
    // ADD_FAILURE doesn't end the test, so one run lists every bad name of a file and then goes on
    // to the next file.
    for (const std::string& name : types) {
        const TypeInfo* type = Reflection::Find(name);
        if (!type) {
            ADD_FAILURE() << file << ": no component type '" << name << "' in the program";
        } else if (!type->isComponent() || !type->canCreate()) {
            ADD_FAILURE() << file << ": '" << name << "' is not a component a file can add";
        }
    }
}

// One indented line for each captured error or exception, ready to append to a failure message.
// Other log types are left out.
std::string Errors(const LogCapture& log) {
    std::string out;
    for (const auto& e : log.entries()) {
        if (e.type == LogType::Error || e.type == LogType::Exception) out += "\n  " + e.message;
    }
    return out;
}

class ContentTest : public ::testing::Test {
protected:
    // Runtime and Resources are reached through process-wide calls, so each test resets the world
    // and sets the folders again rather than relying on what an earlier test left.
    void SetUp() override {
        Runtime::Get().Reset();
        Application::SetDataPath(kContent.string());
        Resources::SetRoot((kContent / "Resources").string());
        Resources::InstallHooks();
    }
    void TearDown() override {
        Resources::UnloadAll();
        Runtime::Get().Reset();
    }
};

TEST_F(ContentTest, EveryTypeAFileNamesIsInTheProgram) {
    const fs::path resources = kContent / "Resources";
    for (const std::string& path : JsonFilesUnder(resources)) {
        const std::string file = "Resources/" + path + ".json";
        const json j = ReadJson(resources / (path + ".json"));
        ASSERT_TRUE(j.is_object()) << file << ": not a JSON object";
        // A top-level class key marks an asset. Any other file is taken as an object tree, whose
        // component types are collected and checked instead.
        if (j.contains("class")) {
            const std::string name = j["class"].is_string() ? j["class"].get<std::string>() : "";
            const TypeInfo* type = Reflection::Find(name);
            // Asked before the type is looked at: a class with a reader passes even when
            // Reflection has no type of that name.
            if (Resources::HasAssetReader(name)) {
                // read whole by a reader of its own
            } else if (!type) {
                // From here a null type is ruled out for the next branch, which dereferences it.
                ADD_FAILURE() << file << ": no asset class '" << name << "' in the program";
            } else if (!type->isObject() || type->isComponent() || !type->canCreate()) {
                ADD_FAILURE() << file << ": '" << name << "' is not an asset class";
            }
        } else {
            std::vector<std::string> types;
            CollectComponentTypes(j, types);
            ExpectComponentTypes(file, types);
        }
    }
    const fs::path scenes = kContent / "Scenes";
    for (const std::string& name : JsonFilesUnder(scenes)) {
        // build.json holds the list of scenes, not a scene, so it has no objects to check.
        if (name == "build") continue;
        const std::string file = "Scenes/" + name + ".json";
        const json j = ReadJson(scenes / (name + ".json"));
        ASSERT_TRUE(j.is_object() && j.contains("objects")) << file << ": not a scene";
        std::vector<std::string> types;
        // The names of all trees in the scene go into one list, which is checked once after the
        // loop.
        for (const json& record : j["objects"])
            CollectComponentTypes(record, types);
        ExpectComponentTypes(file, types);
    }
}

TEST_F(ContentTest, EveryAssetAndSceneLoadsWithoutAnError) {
    for (const std::string& path : JsonFilesUnder(kContent / "Resources")) {
        // A new capture for each file ties the counted errors to that file alone. The null check
        // by itself would miss an error logged by a load that still returns an object.
        LogCapture log;
        EXPECT_NE(Resources::Load<Object>(path), nullptr) << "Resources/" << path << ".json";
        EXPECT_EQ(log.ErrorCount(), 0) << "Resources/" << path << ".json:" << Errors(log);
    }
    const int buildScenes = SceneManager::sceneCountInBuildSettings();
    std::vector<std::string> listed;
    for (int i = 0; i < buildScenes; ++i)
        listed.push_back(SceneManager::GetSceneNameByBuildIndex(i));
    // Checks files against the list; the loop after it checks the list against files, since a
    // listed name that has no scene fails in LoadScene.
    for (const std::string& name : JsonFilesUnder(kContent / "Scenes")) {
        if (name == "build") continue;
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
            << "Scenes/" << name << ".json is not in Scenes/build.json";
    }
    for (const std::string& name : listed) {
        // The capture spans both the load and the first step, so errors logged while components
        // start count against this scene too.
        LogCapture log;
        EXPECT_NE(SceneManager::LoadScene(name), nullptr) << "scene " << name;
        Runtime::Get().Step(1.0f / 60);  // components start
        EXPECT_EQ(log.ErrorCount(), 0) << "Scenes/" << name << ".json:" << Errors(log);
    }
    // The loops above pass when there is nothing to go through; this makes an empty build list
    // fail.
    EXPECT_GE(buildScenes, 1);
}

}  // namespace
}  // namespace engine
