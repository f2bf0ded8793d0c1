#pragma once

#include <string>

#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {

/// What a vegetation item is: kinds differ in how they are streamed and masked.
enum class VegetationType { Grass = 0, Plant = 1, Tree = 2, Objects = 3, LargeObjects = 4 };

/// One placed tree, rock or bush of a vegetation system. The system owns it; others
/// hold weak handles that expire when it is removed.
struct VegetationInstance {
    /// The vegetation item it is an instance of.
    std::string vegetationItemID;
    /// That item's name ("Oak Tree", "Iron Rock").
    std::string itemName;
    Vector3 position;
    VegetationType vegetationType = VegetationType::Objects;
    /// What is left of it; starts at its item's value. The game reads and writes it.
    float treeHealth = 0;
    /// The collider object that stands for it in the scene; none while unspawned.
    Ref<GameObject> runtimeObject;
};

}  // namespace engine
