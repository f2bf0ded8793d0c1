#pragma once

#include "engine/scene/Behaviour.h"

/// Which mount the player rides.
class PlayerMountUsage : public engine::Behaviour {
public:
    /// The mount being ridden; none on foot. A stun clears it.
    engine::Ref<engine::GameObject> mount;
    /// Metres from the mount's seat down to the rider's feet; the mounted swimmer
    /// keeps the controller's bottom at this height (less the surface offset) under
    /// the water's top.
    float seatOffsetY = -1;
    /// A dismount request, set by the attack button while mounted.
    bool dismount = false;

    /// A mount is set and its health (when it has one) is above 0.
    bool IsMounted() const;
};
