/*
 * Works out where the two end spheres of an upright capsule lie, and how its centre must shift
 * when its height changes. The Simulated variants bring a local centre and height into world space
 * and hand them to the plain ones. All of it is stateless arithmetic.
 */
#include "player/KinetraxHelpers.h"

#include <cmath>

#include "engine/math/Math.h"
#include "engine/scene/Transform.h"

namespace Kinetrax {

using engine::Math;
using engine::Vector3;

// Both this test and NotEqualToZero compare strictly, so a magnitude of exactly Epsilon, or a NaN,
// fails both; neither is the negation of the other.
bool Extensions::IsEqualToZero(float value) {
    return std::fabs(value) < Math::Epsilon;
}

bool Extensions::NotEqualToZero(float value) {
    return std::fabs(value) > Math::Epsilon;
}

Vector3 Helpers::GetTopSphereWorldPosition(const Vector3& position,
                                           const Vector3& transformedCenter, float scaledRadius,
                                           float scaledHeight) {
    // With height 2 and radius 0.5 the sphere sits 0.5 above the centre. A height below twice the
    // radius makes the offset negative and puts the top sphere under the bottom one.
    return position + transformedCenter + Vector3::up * (scaledHeight * 0.5f - scaledRadius);
}

Vector3 Helpers::GetBottomSphereWorldPosition(const Vector3& position,
                                              const Vector3& transformedCenter, float scaledRadius,
                                              float scaledHeight) {
    return position + transformedCenter - Vector3::up * (scaledHeight * 0.5f - scaledRadius);
}

Vector3 Helpers::GetTopSphereWorldPositionSimulated(const engine::Transform& transform,
                                                    const Vector3& center, float scaledRadius,
                                                    float height) {
    // Only the height is scaled here; the radius must arrive already scaled.
    return GetTopSphereWorldPosition(transform.position(), transform.TransformVector(center),
                                     scaledRadius, height * transform.lossyScale().y);
}

Vector3 Helpers::GetBottomSphereWorldPositionSimulated(const engine::Transform& transform,
                                                       const Vector3& center, float scaledRadius,
                                                       float height) {
    return GetBottomSphereWorldPosition(transform.position(), transform.TransformVector(center),
                                        scaledRadius, height * transform.lossyScale().y);
}

Vector3 Helpers::CalculateCenterWithSameFootPosition(const Vector3& center, float height,
                                                     float newHeight, float skinWidth) {
    // The skin width cancels out: centre 1, height 2, skin 0.1 give a foot of -0.1, and new height
    // 1 gives centre 0.5, so the bottom stays at 0.
    float footY = center.y - (height * 0.5f + skinWidth);
    return {center.x, footY + (newHeight * 0.5f + skinWidth), center.z};
}

bool Helpers::IsMoveVectorAlmostZero(const Vector3& moveVector, float smallMoveVector) {
    return std::fabs(moveVector.x) <= smallMoveVector &&
           std::fabs(moveVector.y) <= smallMoveVector && std::fabs(moveVector.z) <= smallMoveVector;
}

}  // namespace Kinetrax
