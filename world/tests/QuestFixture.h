#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Combat.h"
#include "core/Experience.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/ScriptableQuest.h"
#include "core/tests/FloatingTextCapture.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "world/PlayerQuests.h"

// A living level-1 player at the origin with a three-slot bag, experience, a Combat
// and the quest log, a main camera with its message marker, over the quest test
// assets.
class QuestFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    void SetUp() override {
        engine::Runtime::Get().Reset();
        originalRoot = engine::Resources::root();
        engine::Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/world/tests/QuestResources");
        texts = std::make_unique<FloatingTextCapture>();
        engine::GameObject* cam = engine::GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        engine::GameObject::Create("Marker")->SetTag("camText");

        player = engine::GameObject::Create("Player");
        player->SetActive(false);
        player->SetTag("Player");
        PlayerLook::player = player;
        level = player->AddComponent<Level>();
        level->max = 10;
        health = player->AddComponent<Health>();
        health->health = health;
        bag = player->AddComponent<PlayerInventory>();
        bag->slots.resize(3);
        experience = player->AddComponent<Experience>();
        experience->level = level;
        combat = player->AddComponent<Combat>();
        combat->level = level;
        player->AddComponent<PlayerLook>();
        log = player->AddComponent<PlayerQuests>();
        log->health = health;
        log->level = level;
        log->experience = experience;
        log->inventory = bag;
        player->SetActive(true);
        Frame();
        texts->Take();
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        PlayerLook::player = nullptr;
        engine::Resources::SetRoot(originalRoot);
    }
    static void Frame() { engine::Runtime::Get().Step(kFrame); }
    static ScriptableQuest& Q(const std::string& name) { return ScriptableQuest::Get(name); }

    std::string originalRoot;
    std::unique_ptr<FloatingTextCapture> texts;
    engine::GameObject* player = nullptr;
    Level* level = nullptr;
    Health* health = nullptr;
    PlayerInventory* bag = nullptr;
    Experience* experience = nullptr;
    Combat* combat = nullptr;
    PlayerQuests* log = nullptr;
};
