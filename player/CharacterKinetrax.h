#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Event.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Transform.h"

#include "player/KinetraxHelpers.h"
#include "player/KinetraxTypes.h"
#include "player/StuckInfo.h"

namespace Kinetrax {

/// The player's capsule character controller. It is moved only by Move (once per
/// physics step) and by its own slide down steep slopes; it sweeps an upright capsule
/// through the world, keeping a skin width from everything it touches, sliding along
/// surfaces, stepping over low obstacles and staying on the ground downhill.
/// Expects a CapsuleCollider (and usually a Rigidbody) on its scene object.
class CharacterKinetrax : public engine::Behaviour {
public:
    // ---- constants (metres unless stated) ----
    static constexpr int k_MaxMoveIterations = 20;
    static constexpr float k_SmallMoveVector = 0.000001f;
    static constexpr float k_CollisionOffset = 0.001f;
    /// Degrees.
    static constexpr float k_MaxAngleToUseRaycastNormal = 5;
    static constexpr float k_RaycastScaleDistance = 2;
    static constexpr float k_MinStepOffsetHeight = 0.0001f;
    /// Degrees; a flight is judged against slopeLimit, but never steeper than this.
    static constexpr float k_MaxSteepestFlight = 89;
    static constexpr float k_MinCheckSteepSlopeAheadDistance = 0.2f;
    static constexpr float k_SlopeCheckDistanceMultiplier = 5;
    static constexpr float k_MaxStickToGroundDownDistance = 1;
    static constexpr float k_MinStickToGroundDownDistance = 0.01f;
    static constexpr int k_MaxOverlapColliders = 10;
    static constexpr float k_MinSkinWidth = 0.0001f;
    /// Degrees.
    static constexpr float k_MaxSlopeLimit = 90;
    /// Degrees; slopes this steep or steeper are walls.
    static constexpr float k_MaxSlideAngle = 90;
    static constexpr float k_SlideDownSlopeTestDistance = 1;
    static constexpr float k_PushAwayFromSlopeDistance = 0.001f;

    // ---- settings ----
    /// The avatar's root bone; its local position is held at rootTransformOffset.
    engine::Ref<engine::Transform> playerRootTransform;
    engine::Vector3 rootTransformOffset;
    /// Degrees; steeper slopes are walls and are slid down.
    float slopeLimit = 45;
    /// Metres; the highest step climbed without jumping.
    float stepOffset = 0.3f;
    /// Metres of gap kept to everything touched; at least k_MinSkinWidth.
    float skinWidth = 0.08f;
    /// Metres probed below the capsule by the grounded test.
    float groundedTestDistance = 0.002f;
    /// Local capsule centre.
    engine::Vector3 center;
    /// Unscaled.
    float radius = 0.5f;
    /// Unscaled, both caps included; at least 2 × radius.
    float height = 2;
    engine::LayerMask collisionLayerMask = engine::LayerMask::kAll;
    /// Enables the second grounded probe, the raised steep-slope probe, and sliding on
    /// after further hits.
    bool isLocalHuman = true;
    bool slideAlongCeiling = true;
    bool slowAgainstWalls = false;
    /// Degrees of deviation from the requested direction from which sliding slows.
    float minSlowAgainstWallsAngle = 10;
    engine::QueryTriggerInteraction triggerQuery = engine::QueryTriggerInteraction::Ignore;
    bool slideDownSlopes = true;
    /// Metres per second; cap of the slide's downward speed.
    float slideMaxSpeed = 10;
    float slideGravityMultiplier = 1;
    /// Seconds a slope must persist before the slide moves the capsule.
    float slideStartDelay = 0.1f;
    /// Seconds the slope must be gone before the slide ends.
    float slideStopDelay = 0.1f;

    // ---- run-time state other components use ----
    /// The capsule collider on this object; disabled by others while the player sits.
    engine::Ref<engine::CapsuleCollider> m_CapsuleCollider;
    /// Listeners get each collider hit by a move once, after the move; they must not
    /// move this controller.
    engine::Event<const CollisionInfo&> collision;

    CharacterKinetrax();

    /// Moves by a world-space displacement (metres) with sliding, stepping up and
    /// sticking to the ground. Returns the sides touched.
    CollisionFlags Move(const engine::Vector3& moveVector);

    /// Metres per second of the last move (zero when it ran without elapsed time).
    engine::Vector3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    bool isGrounded() const { return isGrounded_; }
    SlidingState slidingState() const { return slidingState_; }
    /// Running time in seconds at which the current slope was first found.
    float slidingStartedTime() const { return slidingStartedTime_; }
    /// Running time in seconds at which the slope was last lost.
    float slidingStoppedTime() const { return slidingStoppedTime_; }
    /// `height` at creation (unscaled).
    float defaultHeight() const { return defaultHeight_; }
    /// World bounds of the capsule collider (empty at the object when there is none).
    engine::Bounds bounds() const;
    /// radius × the largest world-scale component.
    float scaledRadius() const;
    /// A skin width below the bottom of the capsule at the object's position.
    engine::Vector3 GetFootWorldPosition() const;

    /// The grounded test's downward probe from `currentPosition + offsetPosition`.
    /// `hitInfo` gets the hit, its distance measured from the capsule's bottom.
    bool CheckCollisionBelow(float distance, engine::RaycastHit& hitInfo,
                             const engine::Vector3& currentPosition,
                             const engine::Vector3& offsetPosition, bool useSphereCast = true,
                             bool useSecondSphereCast = false, bool adjustPositionSlightly = false);

    /// `radius` and `height` as scene and template files read and write them: a size
    /// that is not a length above 0 is refused with an error naming the object and the
    /// field, and the value in place (the default, on a fresh controller) stays.
    float radiusSetting() const { return radius; }
    void SetRadiusSetting(float value);
    float heightSetting() const { return height; }
    void SetHeightSetting(float value);

    /// Places the object; with updateGrounded the grounded state is probed again.
    void SetPosition(const engine::Vector3& position, bool updateGrounded);

    // ---- height and centre (heights unscaled, centres local) ----
    /// True when the change stands; refused or rolled back changes leave everything as it was.
    bool TrySetHeight(float newHeight, bool preserveFootPosition, bool checkForPenetration,
                      bool updateGrounded);
    /// Whether a capsule of that height would be free of other colliders.
    bool CanSetHeight(float newHeight, bool preserveFootPosition);
    bool TrySetCenter(const engine::Vector3& newCenter, bool checkForPenetration,
                      bool updateGrounded);
    bool CanSetCenter(const engine::Vector3& newCenter);
    bool TrySetHeightAndCenter(float newHeight, const engine::Vector3& newCenter,
                               bool checkForPenetration, bool updateGrounded);
    /// The overlap test of a proposed capsule; its own collider doesn't count.
    bool CanSetHeightAndCenter(float newHeight, const engine::Vector3& newCenter);
    bool TryResetHeight(bool preserveFootPosition, bool checkForPenetration, bool updateGrounded);
    bool TryResetCenter(bool checkForPenetration, bool updateGrounded);
    bool TryResetHeightAndCenter(bool checkForPenetration, bool updateGrounded);
    /// newHeight, at least 2 × radius.
    float ValidateHeight(float newHeight) const;

    /// Degrees: at least slopeLimit and below k_MaxSlideAngle.
    static bool IsSlideableAngle(float slopeAngle, float slopeLimit);
    /// Metres per second, never positive, never faster than |slideMaxSpeed|.
    static float CalculateSlideVerticalVelocity(const engine::Vector3& slopeNormal,
                                                float slidingTime, float slideGravityMultiplier,
                                                float slideMaxSpeed);

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    struct CapsuleHits {
        bool smallRadiusHit = false;
        bool bigRadiusHit = false;
        /// The big capsule met nothing on its way and started inside nothing, so it
        /// ends inside nothing either.
        bool bigRadiusClear = false;
        /// How far along the cast the big capsule sinks into nothing: to the nearest of
        /// its hits, or the whole move when it has none; 0 when it started inside
        /// something.
        float bigClearDistance = 0;
        engine::RaycastHit smallRadiusHitInfo;
        engine::RaycastHit bigRadiusHitInfo;
        bool any() const { return smallRadiusHit || bigRadiusHit; }
        /// The small capsule's hit when the big one missed or is not nearer.
        bool UseSmall() const {
            return !bigRadiusHit ||
                   (smallRadiusHit && smallRadiusHitInfo.distance < bigRadiusHitInfo.distance);
        }
        const engine::RaycastHit& Chosen() const {
            return UseSmall() ? smallRadiusHitInfo : bigRadiusHitInfo;
        }
    };

    // ---- the move ----
    void MoveInternal(const engine::Vector3& moveVector, bool slideWhenMovingDown,
                      bool forceTryStickToGround, bool doNotStepOffset);
    void MoveLoop(const engine::Vector3& moveVector, bool tryToStickToGround,
                  bool slideWhenMovingDown, bool doNotStepOffset);
    void SplitMoveVector(const engine::Vector3& moveVector, bool slideWhenMovingDown,
                         bool doNotStepOffset);
    void AddMoveVector(const engine::Vector3& moveVector, bool canSlide);
    bool CanStepOffset(const engine::Vector3& moveVector);
    /// Whether what the capsule lifted by stepOffset met ahead (`lifted`) still lets it
    /// step over `obstacle` (met at ground level) along the horizontal `direction`: the
    /// obstacle's own edge no higher than `highestStep` (world y), or the next riser of a
    /// flight no steeper than slopeLimit.
    bool IsClimbableMeeting(const engine::RaycastHit& obstacle, const engine::RaycastHit& lifted,
                            const engine::Vector3& direction, float highestStep) const;
    bool CheckSteepSlopeAhead(const engine::Vector3& moveVector, bool alsoCheckForStepOffset);
    bool CheckSteepSlopAhead(const engine::Vector3& direction, float distance,
                             const engine::Vector3& offsetPosition);
    /// Steeper than slopeLimit, not a wall, and facing against `direction`.
    bool IsSteepSlopeAgainst(const engine::Vector3& normal, const engine::Vector3& direction) const;
    bool MoveMajorStep(engine::Vector3& moveVector, bool canSlide, bool tryGrounding,
                       engine::Vector3& currentPosition);
    void MoveAwayFromObstacle(engine::Vector3& moveVector, const engine::RaycastHit& hitInfoCapsule,
                              const engine::Vector3& direction, float distance, bool canSlide,
                              bool tryGrounding, bool hitSmallCapsule, float clearDistance,
                              engine::Vector3& currentPosition);
    void MovePosition(const engine::Vector3& moveVector, const engine::Vector3* collideDirection,
                      const engine::RaycastHit* hitInfo, engine::Vector3& currentPosition);
    void UpdateCollisionInfo(const engine::Vector3& direction, const engine::RaycastHit& hitInfo,
                             const engine::Vector3& currentPosition);
    bool CanStickToGround(const engine::Vector3& moveVector, MoveVector& getDownVector) const;
    void UpdateGrounded(CollisionFlags movedCollisionFlags, bool doDownCast);
    void BroadcastCollisionEvent();

    // ---- casts ----
    bool CapsuleCast(const engine::Vector3& direction, float distance, CapsuleHits& hits,
                     const engine::Vector3& offsetPosition, const engine::Vector3& currentPosition);
    /// CapsuleCast for the bottom or top sphere alone: SmallSphereCast and BigSphereCast
    /// in one pass.
    bool SphereCasts(const engine::Vector3& direction, float distance, CapsuleHits& hits,
                     const engine::Vector3& offsetPosition, bool useBottomSphere,
                     const engine::Vector3& currentPosition);
    /// Casts the shape placed in `sweep` at both radii for `distance` and fills `hits`.
    bool CastBothRadii(engine::CapsuleSweep& sweep, const engine::Vector3& direction,
                       float distance, CapsuleHits& hits);
    bool SmallCapsuleCast(const engine::Vector3& direction, float distance,
                          engine::RaycastHit& smallRadiusHitInfo,
                          const engine::Vector3& offsetPosition,
                          const engine::Vector3& currentPosition);
    bool BigCapsuleCast(const engine::Vector3& direction, float distance,
                        engine::RaycastHit& bigRadiusHitInfo, const engine::Vector3& offsetPosition,
                        const engine::Vector3& currentPosition);
    bool SmallSphereCast(const engine::Vector3& direction, float distance,
                         engine::RaycastHit& smallRadiusHitInfo,
                         const engine::Vector3& offsetPosition, bool useBottomSphere,
                         const engine::Vector3& currentPosition);
    bool BigSphereCast(const engine::Vector3& direction, float distance,
                       engine::RaycastHit& bigRadiusHitInfo, const engine::Vector3& offsetPosition,
                       bool useBottomSphere, const engine::Vector3& currentPosition);
    /// The small and big casts differ only in the radius swept.
    bool CapsuleCastWithRadius(float castRadius, const engine::Vector3& direction, float distance,
                               engine::RaycastHit& hitInfo, const engine::Vector3& offsetPosition,
                               const engine::Vector3& currentPosition);
    bool SphereCastWithRadius(float castRadius, const engine::Vector3& direction, float distance,
                              engine::RaycastHit& hitInfo, const engine::Vector3& offsetPosition,
                              bool useBottomSphere, const engine::Vector3& currentPosition);

    // ---- penetration and overlaps ----
    bool GetPenetrationInfo(float& getDistance, engine::Vector3& getDirection,
                            const engine::Vector3& currentPosition, bool includeSkinWidth,
                            const engine::Vector3* offsetPosition = nullptr,
                            const engine::RaycastHit* hitInfo = nullptr);
    bool ComputePenetration(const engine::Vector3& positionOffset, engine::Collider* collider,
                            const engine::Vector3& colliderPosition,
                            const engine::Quaternion& colliderRotation, engine::Vector3& direction,
                            float& distance, bool includeSkinWidth,
                            const engine::Vector3& currentPosition);
    bool Depenetrate(engine::Vector3& currentPosition);
    bool SettleResizedCapsule(float oldHeight, const engine::Vector3& oldCenter,
                              const engine::Vector3& oldPosition, engine::Vector3 virtualPosition,
                              bool checkForPenetration, bool updateGrounded);
    bool CheckCapsule(const engine::Vector3& currentPosition, bool includeSkinWidth,
                      const engine::Vector3& offsetPosition);

    // ---- slope sliding ----
    void UpdateSlideDownSlopes();
    SlidingState UpdateSlidingNONE();
    SlidingState UpdateSlidingSTARTING();
    SlidingState UpdateSlidingSLIDING();
    SlidingState UpdateSlidingSTOPPING();
    bool IsSlideableSlope(const engine::Vector3& slopeNormal) const;
    bool ReuseOrCastForSlopeNormal(engine::Vector3& slopeNormal);
    bool CastForSlopeNormal(engine::Vector3& slopeNormal);
    bool DoSlideMove(const engine::Vector3& slopeNormal, float slidingTimeElapsed);

    /// The centre a capsule of `validHeight` gets: the feet kept in place, or unchanged.
    engine::Vector3 CenterForHeight(float validHeight, bool preserveFootPosition) const;
    void ValidateCapsule(bool updateCapsuleCollider, engine::Vector3& currentPosition,
                         bool checkForPenetration = false, bool updateGrounded = false);
    void SetRootToOffset();
    /// Logs the refusal of a size from data and answers false unless it is above 0.
    bool AcceptSize(const char* field, float value, float kept) const;

    // ---- geometry at a position ----
    float scaledHeight() const;
    engine::Vector3 transformedCenter() const;
    engine::Vector3 GetTopSphereWorldPosition(const engine::Vector3& position) const;
    engine::Vector3 GetBottomSphereWorldPosition(const engine::Vector3& position) const;
    engine::Vector3 GetFootWorldPosition(const engine::Vector3& position) const;

    // ---- the physics queries, with this controller's mask, trigger mode, and
    // without its own collider ----
    /// The nearest of the first `count` of `hits` that is neither the own collider
    /// nor a graze along a surface the shape already touches; `grazeLength` is the
    /// length of path a graze is judged over.
    static bool FirstOtherHit(std::span<const engine::RaycastHit> hits, int count,
                              const engine::Vector3& direction, float grazeLength,
                              const engine::Collider* own, engine::RaycastHit& hit);
    bool FirstOtherHit(int count, const engine::Vector3& direction, float grazeLength,
                       engine::RaycastHit& hit) const;
    bool QueryRaycast(const engine::Vector3& origin, const engine::Vector3& direction,
                      engine::RaycastHit& hit, float maxDistance);
    /// Casts `maxDistance`, keeping only hits within `keepWithin`.
    bool QuerySphereCast(const engine::Vector3& origin, float castRadius,
                         const engine::Vector3& direction, engine::RaycastHit& hit,
                         float maxDistance, float keepWithin);
    bool QueryCapsuleCast(const engine::Vector3& point1, const engine::Vector3& point2,
                          float castRadius, const engine::Vector3& direction,
                          engine::RaycastHit& hit, float maxDistance, float keepWithin);
    /// Other colliders overlapping the capsule, written into `results`; returns how many.
    int QueryOverlapCapsule(
        const engine::Vector3& point0, const engine::Vector3& point1, float castRadius,
        std::array<engine::Ref<engine::Collider>, k_MaxOverlapColliders>& results);
    void ApplyCapsuleShape(const engine::Vector3& newCenter, float newRadius, float newHeight);

    engine::Vector3 m_StartPosition;
    /// transformedCenter() while a move runs: nothing turns or scales the object
    /// during a move, so it is worked out once at its start.
    std::optional<engine::Vector3> m_MoveCenter;
    std::vector<MoveVector> m_MoveVectors;
    int32_t m_NextMoveVectorIndex = 0;
    std::optional<engine::Vector3> m_DownCollisionNormal;
    StuckInfo m_StuckInfo;
    /// First collision with each collider during the move, in the order first hit.
    std::vector<CollisionInfo> m_CollisionInfoDictionary;
    std::array<engine::Ref<engine::Collider>, k_MaxOverlapColliders> m_PenetrationInfoColliders;
    std::array<engine::Ref<engine::Collider>, k_MaxOverlapColliders> m_OverlapCapsuleColliders;
    /// Nearest hits of a cast, enough to look past a graze; the second list is the
    /// big capsule's when both radii are cast at once.
    std::array<engine::RaycastHit, 4> m_CastHits;
    std::array<engine::RaycastHit, 4> m_BigCastHits;
    /// Metres; the physics layer's touching distance.
    static constexpr float kGrazeTolerance = 1e-5f;

    engine::Vector3 velocity_;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    bool isGrounded_ = false;
    SlidingState slidingState_ = SlidingState::NONE;
    float slidingStartedTime_ = 0;
    float slidingStoppedTime_ = 0;
    float defaultHeight_ = 2;
    engine::Vector3 m_DefaultCenter;
    float m_SlopeMovementOffset = 0;
    bool m_Broadcasting = false;
};

}  // namespace Kinetrax
