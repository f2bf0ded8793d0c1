#pragma once

#include <cstdint>
#include <optional>

#include "engine/math/Vector3.h"

namespace Kinetrax {

/// Notices a move that keeps colliding without getting anywhere.
class StuckInfo {
public:
    static constexpr float k_StuckDistance = 0.001f;
    static constexpr int k_HitCountForStuck = 6;
    static constexpr int k_MaxStuckPositionCount = 1;

    /// Collisions registered since the record was last reset.
    int32_t hitCount = 0;
    /// Verdict of the check in progress; cleared whenever the record resets.
    bool isStuck = false;

    /// Starts a fresh record (every move loop, and after each stuck answer).
    void OnMoveLoop();
    /// True when the move should give up on its current sub-move; resets the record then.
    bool UpdateStuck(const engine::Vector3& characterPosition,
                     const engine::Vector3& currentMoveVector,
                     const engine::Vector3& originalMoveVector);

private:
    std::optional<engine::Vector3> stuckPosition;
    int32_t stuckPositionCount = 0;
};

}  // namespace Kinetrax
