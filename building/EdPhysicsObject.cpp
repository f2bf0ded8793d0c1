/*
 * Keeps a box in the EdPhysics registry while its component is enabled and answers ray tests
 * against it. The world box is recomputed before each intersection, so a moved object needs no
 * notice. A ray that meets it fills the box's own hit record, and a hit on a socket must then pass
 * a second test against the engine's colliders. OnEnable and Start can both register the box, and
 * inList keeps them from doing so twice.
 */
#include "building/EdPhysicsObject.h"

#include "building/BaseBuilding.h"
#include "building/BaseSocket.h"
#include "building/IEdPhysicsIgnored.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Reflection.h"

using namespace engine;

static const auto edPhysicsObjectType =
    Reflect<EdPhysicsObject>("EdPhysicsObject")
        .Base<Behaviour>()
        .Property("center", &EdPhysicsObject::center, &EdPhysicsObject::SetCenter)
        .Property("size", &EdPhysicsObject::size, &EdPhysicsObject::SetSize)
        .Field("usePhysics", &EdPhysicsObject::usePhysics);

EdPhysicsObject::EdPhysicsObject() : hit(std::make_shared<EdPhysicsHit>()) {}

void EdPhysicsObject::SetCenter(const Vector3& value) {
    center_ = value;
    // Without an object there is no transform to place the box with, so the bounds wait for Start
    // or the next Raycast.
    if (gameObject()) UpdateBounds(center_, size_);
}

void EdPhysicsObject::SetSize(const Vector3& value) {
    size_ = value;
    if (gameObject()) UpdateBounds(center_, size_);
}

void EdPhysicsObject::UpdateBounds(const Vector3& center, const Vector3& size) {
    const Transform* t = transform();
    const Vector3 half = size * 0.5f;
    Vector3 lo = Vector3::positiveInfinity;
    Vector3 hi = -Vector3::positiveInfinity;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the corner number picks a side on one axis: corner 5 (binary 101) is +x, -y,
        // +z.
        const Vector3 local(center.x + ((corner & 1) ? half.x : -half.x),
                            center.y + ((corner & 2) ? half.y : -half.y),
                            center.z + ((corner & 4) ? half.z : -half.z));
        const Vector3 world = t->TransformPoint(local);
        lo = Vector3::Min(lo, world);
        hi = Vector3::Max(hi, world);
    }
    bounds_.SetMinMax(lo, hi);
}

bool EdPhysicsObject::Raycast(const Ray& ray, std::shared_ptr<EdPhysicsHit>& out, int /*mask*/) {
    // Set before any test, so after a false result the caller may hold values left from an earlier
    // ray.
    out = hit;
    if (!usePhysics) return false;
    UpdateBounds(center_, size_);  // boxes follow their moving parts
    float distance = 0;
    if (!bounds_.IntersectRay(ray, distance)) return false;
    hit->distance = distance;
    hit->transform = transform();
    hit->point = ray.GetPoint(distance);
    return VerifyEngineCollisions(*hit, ray);
}

bool EdPhysicsObject::VerifyEngineCollisions(const EdPhysicsHit& hit, const Ray& ray) {
    const Transform* t = hit.transform.get();
    const BaseSocket* socket = t ? t->GetComponent<BaseSocket>() : nullptr;
    if (!socket) return true;
    // Aims at the socket's own position, not along the ray, which may meet the box off centre.
    const Vector3 towards = socket->transform()->position() - ray.origin;
    for (const RaycastHit& h : Physics::RaycastAll(ray.origin, towards, hit.distance)) {
        const Transform* other = h.transform();
        if (!other) continue;
        const auto* ignored = other->GetComponent<IEdPhysicsIgnored>();
        if (ignored && ignored->ignore()) continue;
        const BaseBuilding* owner = other->GetComponentInParent<BaseBuilding>();
        // The first collider that is not ignored decides; one outside any building does not block.
        return !owner || owner == socket->building.get();
    }
    return true;
}

void EdPhysicsObject::OnEnable() {
    if (inList) return;
    EdPhysics::AddPhysicsObject(this);
    inList = true;
}

void EdPhysicsObject::Start() {
    UpdateBounds(center_, size_);
    if (!inList) {
        EdPhysics::AddPhysicsObject(this);
        inList = true;
    }
}

void EdPhysicsObject::OnDisable() {
    EdPhysics::RemovePhysicsObject(this);
    inList = false;
}
