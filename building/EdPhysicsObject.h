#pragma once

#include <memory>

#include "building/EdPhysics.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"

/// A box the building ray tests see, given in the object's local space. Registered
/// for the tests while enabled.
class EdPhysicsObject : public engine::Behaviour {
public:
    /// Colour of drawn boxes.
    static constexpr engine::Color GizmosColor{0, 0, 0, 0.2f};

    EdPhysicsObject();

    const engine::Vector3& center() const { return center_; }
    void SetCenter(const engine::Vector3& value);
    const engine::Vector3& size() const { return size_; }
    void SetSize(const engine::Vector3& value);
    /// World box around the local box, as of the last UpdateBounds.
    const engine::Bounds& Bounds() const { return bounds_; }
    /// Takes part in ray tests.
    bool usePhysics = true;
    /// This box's own hit record, reused by every test.
    std::shared_ptr<EdPhysicsHit> hit;
    /// In the registry.
    bool inList = false;

    /// World bounds of the box center ± size / 2 at the object's present pose.
    void UpdateBounds(const engine::Vector3& center, const engine::Vector3& size);
    /// The ray against the box: `hit` becomes this box's record; true when met (and
    /// not blocked, for sockets; see VerifyEngineCollisions). `mask` is not used.
    bool Raycast(const engine::Ray& ray, std::shared_ptr<EdPhysicsHit>& hit, int mask);
    /// For a socket's hit: false when the first object between the ray's origin and
    /// the socket belongs to another building (ignored objects passed over).
    static bool VerifyEngineCollisions(const EdPhysicsHit& hit, const engine::Ray& ray);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Vector3 center_;
    engine::Vector3 size_ = engine::Vector3::one;
    engine::Bounds bounds_;
};
