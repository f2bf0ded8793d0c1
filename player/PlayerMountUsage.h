#pragma once

#include "engine/math/Vector3.h"
#include "engine/scene/Behaviour.h"

/// Which mount the player rides, getting down, and the rider's mesh on the seat.
class PlayerMountUsage : public engine::Behaviour {
public:
    /// The player's visible mesh, moved onto the mount's seat while riding.
    engine::Ref<engine::Transform> meshToOffsetWhenMounted;
    /// Metres from the mount's seat down to the rider's feet; the mounted swimmer
    /// keeps the controller's bottom at this height (less the surface offset) under
    /// the water's top.
    float seatOffsetY = -1;
    /// Where the rider lands on getting down, in the mount's frame.
    engine::Vector3 dismountOffset{1, 0, 0};
    /// The mount being ridden; none on foot.
    engine::Ref<engine::GameObject> mount;
    /// Mounted on the previous frame.
    bool wasMounted = false;
    /// A dismount request, set by the attack button while mounted. It is served on
    /// the second frame of a ride at the earliest and dropped while not riding, so it
    /// never carries over into the next ride.
    bool dismount = false;

    /// A mount is set and its health (when it has one) is above 0.
    bool IsMounted() const;
    /// Ends the ride on both sides, leaving the player where it is (a stun does this).
    void LeaveMount();
    /// Puts the rider's mesh on the seat while riding, back in place otherwise.
    void ApplyMountSeatOffset();

protected:
    void Update() override;
    void LateUpdate() override;
};
