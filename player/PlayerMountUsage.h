#pragma once

#include "engine/scene/MonoBehaviour.h"

/// Which mount the player rides.
class PlayerMountUsage : public engine::MonoBehaviour {
public:
    /// The mount being ridden; none on foot. A stun clears it.
    engine::Ref<engine::GameObject> mount;
};
