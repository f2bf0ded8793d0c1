#pragma once

// The shipped world scene, loaded from content/ and stepped one frame, for tests that
// check what stands in it.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/Application.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

class WorldSceneFixture : public ::testing::Test {
protected:
    static inline const std::string kContent = std::string(ROLVEX_SOURCE_DIR) + "/content";

    void SetUp() override {
        Application::SetDataPath(kContent);
        Resources::SetRoot(kContent + "/Resources");
        Resources::InstallHooks();
        ASSERT_NE(SceneManager::LoadScene("World"), nullptr);
        Runtime::Get().Step(1.0f / 60);
    }
    void TearDown() override { Resources::UnloadAll(); }

    /// The component T of the scene object named `object`, or null.
    template <class T>
    T* The(const char* object) {
        GameObject* go = GameObject::Find(object);
        return go ? go->GetComponent<T>() : nullptr;
    }
};

}  // namespace engine
