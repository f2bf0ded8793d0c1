/*
 * Judges whether a colliding move has stopped making headway, either because its vector has turned
 * against the original one or because many hits leave the character in place. UpdateStuck gathers
 * the evidence over several calls, and OnMoveLoop wipes it.
 */
#include "player/StuckInfo.h"

#include "player/KinetraxHelpers.h"

namespace Kinetrax {

using engine::Vector3;

void StuckInfo::OnMoveLoop() {
    hitCount = 0;
    stuckPositionCount = 0;
    stuckPosition.reset();
    isStuck = false;
}

bool StuckInfo::UpdateStuck(const Vector3& characterPosition, const Vector3& currentMoveVector,
                            const Vector3& originalMoveVector) {
    if (!isStuck) {
        // A slide that has turned back against what was asked for only oscillates.
        if (Extensions::NotEqualToZero(currentMoveVector.sqrMagnitude()) &&
            Vector3::Dot(currentMoveVector, originalMoveVector) <= 0) {
            isStuck = true;
        } else if (hitCount >= k_HitCountForStuck) {
            if (!stuckPosition) {
                stuckPosition = characterPosition;
            } else if (Vector3::Distance(*stuckPosition, characterPosition) <= k_StuckDistance) {
                // The first call with six hits stores the position, the second within 0.001 counts
                // 1, and the third counts 2, which exceeds the limit of 1 and gives the verdict.
                ++stuckPositionCount;
                if (stuckPositionCount > k_MaxStuckPositionCount) isStuck = true;
            } else {
                stuckPosition.reset();
                stuckPositionCount = 0;
            }
        }
    }
    if (isStuck) {
        OnMoveLoop();
        return true;
    }
    return false;
}

}  // namespace Kinetrax
