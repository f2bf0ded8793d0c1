#pragma once

#include <string>
#include <vector>

#include "engine/scene/Object.h"

class PlayerInventory;

/// The items a spell consumes from the local player's bag, one unit per name.
namespace Reagents {

/// Takes one unit for every name of `reagents` (a name listed twice takes two) from
/// the first bag slot holding it, but only when the bag holds all of them: a bag that
/// lacks any keeps everything. An empty list answers false. `bag` caches the player's
/// bag on the definition and is found again once that bag is gone.
bool Take(const std::vector<std::string>& reagents, engine::Ref<PlayerInventory>& bag);

}  // namespace Reagents
