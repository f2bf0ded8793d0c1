#pragma once

#include <memory>

#include <BulletCollision/CollisionShapes/btConcaveShape.h>

namespace engine::physics_detail {

struct HeightFieldData;

/// A terrain height grid for Bullet's simulation, holes left out. Queries don't use
/// it; they read the grid directly.
class HeightFieldShape : public btConcaveShape {
public:
    explicit HeightFieldShape(std::shared_ptr<const HeightFieldData> data);

    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
    void setLocalScaling(const btVector3& scaling) override { scaling_ = scaling; }
    const btVector3& getLocalScaling() const override { return scaling_; }
    const char* getName() const override { return "HeightField"; }

private:
    std::shared_ptr<const HeightFieldData> data_;
    btVector3 scaling_{1, 1, 1};
};

}  // namespace engine::physics_detail
