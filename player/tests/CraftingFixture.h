#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/Level.h"
#include "core/tests/FloatingTextCapture.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

// A living player with a bag of `bagSize` slots and a trained-attribute Combat whose
// five roll values start at 0, over the crafting test assets (recipes sorted A_, B_,
// ... so their registry order is their name order).
class CraftingFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;

    void SetUp() override {
        engine::Runtime::Get().Reset();
        originalRoot = engine::Resources::root();
        engine::Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/player/tests/CraftResources");
        texts = std::make_unique<FloatingTextCapture>();
        player = engine::GameObject::Create("Player");
        player->SetActive(false);
        player->SetTag("Player");
        PlayerLook::player = player;
        player->AddComponent<Level>()->max = 20;
        health = player->AddComponent<Health>();
        health->health = health;
        bag = player->AddComponent<PlayerInventory>();
        bag->slots.resize(6);
        combat = player->AddComponent<Combat>();
        combat->level = player->GetComponent<Level>();
        player->AddComponent<PlayerLook>();
        player->SetActive(true);
        Frame();
        combat->updateSkills();
        for (float* v : {&combat->baseCrafting1, &combat->baseIntelligence1, &combat->baseFocus1,
                         &combat->baseStength1, &combat->baseDexterity1})
            *v = 0;
        texts->Take();
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        PlayerLook::player = nullptr;
        engine::Resources::SetRoot(originalRoot);
    }
    static void Frame() { engine::Runtime::Get().Step(kFrame); }
    static void Seconds(float s) {
        engine::Runtime::Get().StepFrames(static_cast<int>(s / kFrame + 0.5f), kFrame);
    }
    static ItemSlot Slot(const std::string& name, int amount) {
        return ItemSlot(Item(name), engine::Vector3::zero, amount);
    }
    /// The bag as "IronOrex5 - Woodx1 ...".
    std::string Bag() const {
        std::string out;
        for (const ItemSlot& s : bag->slots)
            out += (out.empty() ? "" : " ") +
                   (s.empty() ? std::string("-") : s.item.name + "x" + std::to_string(s.amount));
        return out;
    }
    /// Makes the next craft roll succeed (or fail) whatever the chance between 0.2 and
    /// 0.99: seeds the shared random source with a seed whose first draw is below 0.2
    /// (or at least 0.99).
    static void NextRoll(bool succeeds) {
        for (uint32_t seed = 1;; ++seed) {
            engine::Random::InitState(seed);
            const double draw = engine::Random::Next() / 4294967296.0;
            if (succeeds ? draw < 0.2 : draw >= 0.99) {
                engine::Random::InitState(seed);
                return;
            }
        }
    }

    std::string originalRoot;
    std::unique_ptr<FloatingTextCapture> texts;
    engine::GameObject* player = nullptr;
    Health* health = nullptr;
    PlayerInventory* bag = nullptr;
    Combat* combat = nullptr;
};
