#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/FrameStepping.h"
#include "engine/data/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

// A living player at the origin, tagged "Player" and known to the look, with a level,
// health, a bag, a Combat and the look, over the test assets of `resources` (a folder
// below the source tree); floating texts are captured. A fixture adds what its tests
// need in BeforePlayer (the scene around) and AddToPlayer (before the player wakes).
class PlayerFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = stepping::kFrame;

    PlayerFixture(std::string resources, int bagSize, int maxLevel)
        : resources_(std::move(resources)), bagSize_(bagSize), maxLevel_(maxLevel) {}

    void SetUp() override {
        engine::Runtime::Get().Reset();
        originalRoot = engine::Resources::root();
        engine::Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/" + resources_);
        texts = std::make_unique<FloatingTextCapture>();
        BeforePlayer();
        player = engine::GameObject::Create("Player");
        player->SetActive(false);
        player->SetTag("Player");
        PlayerLook::player = player;
        level = player->AddComponent<Level>();
        level->max = maxLevel_;
        health = player->AddComponent<Health>();
        health->health = health;
        bag = player->AddComponent<PlayerInventory>();
        bag->slots.resize(bagSize_);
        AddToPlayer();
        combat = player->AddComponent<Combat>();
        combat->level = level;
        player->AddComponent<PlayerLook>();
        AddToPlayerLast();
        player->SetActive(true);
        Frame();
        texts->Take();
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        PlayerLook::player = nullptr;
        engine::Resources::SetRoot(originalRoot);
    }
    virtual void BeforePlayer() {}
    /// Components that come before the player's Combat, and after its look.
    virtual void AddToPlayer() {}
    virtual void AddToPlayerLast() {}

    static void Frame() { stepping::Frame(); }

    std::string originalRoot;
    std::unique_ptr<FloatingTextCapture> texts;
    engine::GameObject* player = nullptr;
    Level* level = nullptr;
    Health* health = nullptr;
    PlayerInventory* bag = nullptr;
    Combat* combat = nullptr;

private:
    std::string resources_;
    int bagSize_;
    int maxLevel_;
};
