#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "player/tests/PlayerFixture.h"

// The player with a six-slot bag and a trained-attribute Combat whose five roll values
// start at 0, over the crafting test assets (recipes sorted A_, B_, ... so their
// registry order is their name order).
class CraftingFixture : public PlayerFixture {
protected:
    CraftingFixture() : PlayerFixture("player/tests/CraftResources", 6, 20) {}

    void SetUp() override {
        PlayerFixture::SetUp();
        combat->updateSkills();
        for (float* v : {&combat->baseCrafting1, &combat->baseIntelligence1, &combat->baseFocus1,
                         &combat->baseStength1, &combat->baseDexterity1})
            *v = 0;
        texts->Take();
    }
    static void Seconds(float s) { stepping::Seconds(s); }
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
};
