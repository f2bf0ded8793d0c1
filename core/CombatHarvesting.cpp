#include <string>
#include <vector>

#include "core/Combat.h"
#include "core/chatBox.h"
#include "engine/base/Random.h"
#include "engine/kits/vegetation/VegetationSystem.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "player/PlayerEquipment.h"

using namespace engine;

namespace {

// What a vegetation item gives, found by the first of these words its name holds.
struct ResourceKind {
    const char* word;
    /// The weapon type that harvests it well.
    const char* tool;
    /// Every template of this array rolls (trees, rocks), or
    std::vector<Ref<GameObject>> Combat::*drops;
    /// the one ore drop at this index rolls.
    int ore;
};

const ResourceKind kKinds[] = {
    {"Tree", "Axe", &Combat::treeObjs, -1}, {"Rock", "PickAxe", &Combat::rockObjs, -1},
    {"Copper", "PickAxe", nullptr, 0},      {"Coal", "PickAxe", nullptr, 1},
    {"Gold", "PickAxe", nullptr, 2},        {"Iron", "PickAxe", nullptr, 3},
    {"Platinum", "PickAxe", nullptr, 4},    {"Silver", "PickAxe", nullptr, 5},
    {"Steel", "PickAxe", nullptr, 6},
};

const ResourceKind* KindOf(const std::string& itemName) {
    for (const ResourceKind& kind : kKinds) {
        if (itemName.find(kind.word) != std::string::npos) return &kind;
    }
    return nullptr;
}

// A blow on an instance left at this distance or nearer removes it.
constexpr float kRemovalReach = 5;
// A roll of this or more drops the template.
constexpr int kDropRoll = 96;

}  // namespace

void Combat::Harvest(VegetationInstance& vegetation, const std::string& wepType) {
    if (vegetation.treeHealth <= 0) {
        const Vector3 at = vegetation.position;
        const VegetationType type = vegetation.vegetationType;
        VegetationSystem::RemoveVegetationInstance(vegetation.vegetationItemID, at, kRemovalReach);
        if (!treeMask) return;
        GameObject* marker = Object::Instantiate(treeMask.get(), at, Quaternion::identity);
        if (auto* mask = marker->GetComponent<VegetationMask>()) {
            if (type == VegetationType::Tree || type == VegetationType::Objects)
                mask->vegetationType = type;
            mask->position = at;
        }
        return;
    }

    int d = damage();
    int b = Math::RoundToInt(baseLuck1 * 0.3f) + 10;
    const ResourceKind* kind = KindOf(vegetation.itemName);
    if (kind && wepType == kind->tool) {
        d += Math::RoundToInt(2.0f * static_cast<float>(d));
        b = Math::RoundToInt(baseLuck1 * 0.5f) + 20;
    }
    if (kind) {
        auto* equipment = GetComponent<PlayerEquipment>();
        const auto roll = [&](GameObject* drop) {
            const int draw = b >= 100 ? b : Random::Range(b, 100);
            if (draw >= kDropRoll && equipment && drop)
                equipment->DropItem3(drop, vegetation.position);
        };
        if (kind->drops) {
            for (const Ref<GameObject>& drop : this->*kind->drops)
                roll(drop.get());
        } else if (kind->ore < static_cast<int>(oreObjs.size())) {
            // An ore kind the drop table has no entry for drops nothing.
            roll(oreObjs[static_cast<size_t>(kind->ore)].get());
        }
    } else {
        d = Math::RoundToInt(static_cast<float>(d) * 0.2f);
    }
    vegetation.treeHealth -= static_cast<float>(d);
    MaybeGainExperience();
    if (GameObject* shown = vegetation.runtimeObject.get())
        chatBox::fm("-" + std::to_string(d), Color::red, shown->transform());
}
