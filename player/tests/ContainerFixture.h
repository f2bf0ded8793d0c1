/*
 * Builds a small scene for container tests and takes it down again. SetUp clears the shared static
 * state, switches the resource root, creates the window and the player, and steps one frame before
 * the test body starts. Tests then act through simulated taps and drag messages. TearDown clears
 * the same state and puts the old root back.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/Health.h"
#include "core/tests/FrameStepping.h"
#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "persistence/SaveGame.h"
#include "player/Player.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/UIStorage.h"

// A living player at the origin with a four-slot bag, and the container window, over
// the test assets of `resources` (a folder below the source tree); no chest or furnace
// is registered before a test. A fixture adds the player's usages in AddUsages.
class ContainerFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = stepping::kFrame;

    explicit ContainerFixture(std::string resources) : resources_(std::move(resources)) {}

    void SetUp() override {
        // PlayerLook::player and the SaveGame registries are static, so entries left by an earlier
        // test would otherwise show up in this one.
        Clean();
        // Must be read before SetRoot replaces it, as TearDown restores this value.
        originalRoot = engine::Resources::root();
        engine::Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/" + resources_);
        window = engine::GameObject::Create("Storage Window")->AddComponent<UIStorage>();
        window->panel = engine::GameObject::Create("Chest Panel");
        window->panel->SetActive(false);

        player = engine::GameObject::Create("Player");
        player->SetTag("Player");
        PlayerLook::player = player;
        player->AddComponent<Player>();
        health = player->AddComponent<Health>();
        bag = player->AddComponent<PlayerInventory>();
        bag->slots.resize(4);
        // Runs once health and bag are set, so an override can use both, and before the first
        // frame.
        AddUsages();
        Frame();
    }
    void TearDown() override {
        Clean();
        engine::Resources::SetRoot(originalRoot);
    }
    virtual void AddUsages() {}

    static void Clean() {
        engine::Runtime::Get().Reset();
        engine::Input::Reset();
        PlayerLook::player = nullptr;
        SaveGame::storages.clear();
        SaveGame::furnaces.clear();
    }
    static void Frame() { stepping::Frame(); }
    static void Seconds(float s) { stepping::Seconds(s); }
    static ItemSlot Slot(const std::string& name, int amount) {
        return ItemSlot(Item(name), engine::Vector3::zero, amount);
    }
    // Three of "Wood" give "Woodx3"; an empty slot gives "-".
    static std::string Text(const ItemSlot& s) {
        return s.empty() ? "-" : s.item.name + "x" + std::to_string(s.amount);
    }
    /// A double tap on the container, `gap` seconds between the taps.
    static void OpenByTaps(engine::Behaviour* container, float gap) {
        engine::EngineCallbacks::MouseEnter(*container);
        engine::EngineCallbacks::MouseUp(*container);
        Seconds(gap);
        // No frame follows this tap, so a test must step any it needs itself.
        engine::EngineCallbacks::MouseUp(*container);
    }
    // The slot kinds form the message name: Drag("A", "B", 0, 2) sends "OnDragAndDrop_A_B" with
    // {0, 2}.
    void Drag(const std::string& from, const std::string& to, int a, int b) {
        player->SendMessage("OnDragAndDrop_" + from + "_" + to, std::array<int, 2>{a, b});
    }

    std::string originalRoot;
    UIStorage* window = nullptr;
    engine::GameObject* player = nullptr;
    Health* health = nullptr;
    PlayerInventory* bag = nullptr;

private:
    std::string resources_;
};
