/*
 * Sets up the single Bullet world on first use, hooks its step into the frame loop and takes it
 * down at exit. Bullet's compound callbacks are global function pointers without a context
 * argument, so the child filter finds the world through Get, and worldAlive guards that path once
 * destruction has begun.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/base/Time.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

namespace engine::physics_detail {
namespace {

// A plain bool has no destructor, so it can still be read after the static World is gone.
bool worldAlive = false;

// Returning false makes Bullet skip this pair of child shapes. The shapes' user pointers lead to
// their collider entries; a shape without one is let through.
bool FilterChildPair(const btCollisionShape* a, const btCollisionShape* b) {
    const auto* ea = static_cast<const ColliderEntry*>(a->getUserPointer());
    const auto* eb = static_cast<const ColliderEntry*>(b->getUserPointer());
    if (!ea || !eb || !worldAlive) return true;
    return World::Get().ShouldCollide(*ea, *eb);
}

}  // namespace

World& World::Get() {
    static World world;
    return world;
}

World::World() {
    // The dispatcher and the dynamics world keep raw pointers to parts built before them. The
    // members are declared in the same order, so on destruction the dynamics world goes before
    // what it points to.
    movers_.reserve(kMostMovers);
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                          solver_.get(), config_.get());
    // Collider proxy boxes are ours; Bullet keeps only the bodies' boxes.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(btVector3(0, 0, 0));
    placeholder_ = std::make_unique<btSphereShape>(btScalar(0.01));
    gCompoundChildShapePairCallback = &FilterChildPair;
    gCompoundCompoundChildShapePairCallback = &FilterChildPair;
    worldAlive = true;
    Runtime::Get().AddHook(FramePhase::PhysicsStep, [] {
        if (Physics::autoSimulation) World::Get().Step(Time::fixedDeltaTime);
    });
}

World::~World() {
    worldAlive = false;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    // Components may outlive the world at exit: leave them nothing to unhook.
    for (BodyEntry* b : bodies_)
        RemoveBodyFromWorld(*b);
    // Bullet holds plain pointers to these fixed objects, which the entries own, so they are taken
    // out while dynamics_ still exists.
    for (ColliderEntry* e : colliders_) {
        if (e->object) dynamics_->removeCollisionObject(e->object.get());
    }
    colliders_.clear();
    bodies_.clear();
}

bool World::Alive() {
    return worldAlive;
}

void World::WorldBox(dvec3& lo, dvec3& hi) const {
    if (!tree_.Bounds(lo, hi)) lo = hi = dvec3(0.0);
    // The tree's boxes for the movers may be old; what they are now counts too.
    for (const ColliderEntry* e : movers_) {
        // On one axis, tree bounds of -1 to 1 and a mover at 4 to 5 give -1 to 5.
        lo = glm::min(lo, e->proxyLo);
        hi = glm::max(hi, e->proxyHi);
    }
}

}  // namespace engine::physics_detail
