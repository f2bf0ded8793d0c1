#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Combat.h"
#include "core/Health.h"
#include "core/WeaponItem.h"
#include "core/tests/FloatingTextCapture.h"
#include "core/tests/PlainFighter.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/data/Resources.h"
#include "engine/kits/vegetation/VegetationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Runtime.h"
#include "player/PlayerEquipment.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"

// The player at the origin facing +z with a capsule, combat, a bag and four equipment
// slots (the right and the left hand, two ammunition slots), the main camera at its
// head. Every fighter's attributes are 0: rolled damage and defence are their base
// values, so a blow deals exactly the player's base damage plus the weapon's.
class WeaponFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.02f;
    static constexpr int kRightHand = 0;
    static constexpr int kLeftHand = 1;
    static constexpr int kAmmo = 2;
    /// Trees stand on a layer the player's rays leave out.
    static constexpr int kTreeLayer = 9;

    void SetUp() override {
        engine::Resources::SetRoot(std::string(ROLVEX_SOURCE_DIR) + "/core/tests/WeaponResources");
        engine::Random::InitState(11);
        texts = std::make_unique<FloatingTextCapture>();
        using namespace engine;
        GameObject* go = GameObject::Create("Player");
        go->SetTag("Player");
        go->SetLayer(8);
        PlayerLook::player = go;
        go->SetActive(false);
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetCenter(Vector3(0, 1, 0));
        health = go->AddComponent<Health>();
        bag = go->AddComponent<PlayerInventory>();
        bag->slots.resize(4);
        eq = go->AddComponent<PlayerEquipment>();
        eq->audioSource = go->AddComponent<AudioSource>();
        eq->slotInfo.resize(4);
        eq->slotInfo[kRightHand].requiredCategory = "RightHand";
        eq->slotInfo[kLeftHand].requiredCategory = "LeftHand";
        eq->slotInfo[kAmmo].requiredCategory = "Ammo";
        eq->slotInfo[kAmmo + 1].requiredCategory = "Ammo";
        for (int i : {kRightHand, kLeftHand}) {
            Transform* hand =
                GameObject::Create(i == kRightHand ? "RightHand" : "LeftHand")->transform();
            hand->SetParent(go->transform());
            hand->SetLocalPosition(Vector3(i == kRightHand ? 0.3f : -0.3f, 1.2f, 0.2f));
            eq->slotInfo[static_cast<size_t>(i)].location = hand;
        }
        eq->slots.resize(4);
        combat = go->AddComponent<Combat>();
        go->SetActive(true);

        GameObject* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>();
        cam->transform()->SetPosition(Vector3(0, 1.6f, 0));

        PlayerLook::pMask = engine::LayerMask(~((1 << 2) | (1 << 8) | (1 << kTreeLayer)));
        Runtime::Get().Step(kFrame);
        MakePlainFighter(combat);
        texts->Take();
    }

    Health* Creature(float z, int current) {
        using namespace engine;
        GameObject* go = GameObject::Create("Wolf");
        go->SetActive(false);
        go->transform()->SetPosition(Vector3(0, 1, z));
        go->AddComponent<SphereCollider>()->SetRadius(0.5f);
        auto* h = go->AddComponent<Health>();
        auto* c = go->AddComponent<Combat>();
        c->onMonster = true;
        go->SetActive(true);
        // A creature's combat draws its attributes again at its start.
        Runtime::Get().Step(kFrame);
        MakePlainFighter(c);
        h->_current = current;
        return h;
    }

    struct Planting {
        const char* id;
        float z;
        float health = 30;
    };
    /// One vegetation system with these instances, each with a box collider on the tree
    /// layer at (0, 1, z). Items: "oak" (Oak Tree), "rock" (Grey Rock), "bush" (Berry
    /// Bush), "iron" (Iron Rock), "steel" (Steel Vein), "mix" (Rock Tree); the health
    /// of an item's instances is that of its last planting.
    std::vector<engine::VegetationInstance*> Plant(std::initializer_list<Planting> plantings) {
        using namespace engine;
        GameObject* box = GameObject::Create("VegetationCollider");
        box->SetLayer(kTreeLayer);
        box->AddComponent<BoxCollider>();
        box->SetActive(false);
        GameObject* go = GameObject::Create("Vegetation");
        go->SetActive(false);
        vegetation = go->AddComponent<VegetationSystem>();
        for (auto [itemId, name] :
             std::vector<std::pair<const char*, const char*>>{{"oak", "Oak Tree"},
                                                              {"rock", "Grey Rock"},
                                                              {"bush", "Berry Bush"},
                                                              {"iron", "Iron Rock"},
                                                              {"steel", "Steel Vein"},
                                                              {"mix", "Rock Tree"}})
            vegetation->items.push_back({itemId, name, VegetationType::Tree, 0, box});
        for (const Planting& p : plantings) {
            for (VegetationItemInfo& item : vegetation->items) {
                if (item.vegetationItemID == p.id) item.treeHealth = p.health;
            }
            vegetation->placements.push_back({p.id, Vector3(0, 1, p.z)});
        }
        go->SetActive(true);
        Runtime::Get().Step(kFrame);
        std::vector<VegetationInstance*> out;
        for (const auto& instance : vegetation->instances())
            out.push_back(instance.get());
        return out;
    }

    void Hold(const char* item, int slot = kRightHand, int amount = 1) {
        eq->slots[static_cast<size_t>(slot)] = ItemSlot(Item(item), {}, amount);
    }
    template <class T = MeleeWeaponItem>
    static T& Def(const char* name) {
        return dynamic_cast<T&>(ScriptableItem::Get(name));
    }
    /// The attack road's use of the held item, looking at `lookAt`, then the blow lands.
    void Strike(int slot, const engine::Vector3& lookAt) {
        eq->usageEndTime = 0;
        eq->UseItem(slot, lookAt);
        engine::Runtime::Get().Step(kFrame);
    }

    std::unique_ptr<FloatingTextCapture> texts;
    Health* health = nullptr;
    PlayerInventory* bag = nullptr;
    PlayerEquipment* eq = nullptr;
    Combat* combat = nullptr;
    engine::VegetationSystem* vegetation = nullptr;
};
