#include "building/EdPhysics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "building/EdPhysicsObject.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {
std::vector<Ref<EdPhysicsObject>>& registry() {
    static std::vector<Ref<EdPhysicsObject>> objects;
    return objects;
}
}  // namespace

std::shared_ptr<EdPhysicsHit> EdPhysicsHit::Convert(const RaycastHit& hit) {
    auto h = std::make_shared<EdPhysicsHit>();
    h->transform = hit.transform();
    h->point = hit.point;
    h->normal = hit.normal;
    h->distance = hit.distance;
    return h;
}

EdPhysicsHit& EdPhysicsHitsArray::operator[](int index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("building hit " + std::to_string(index) + " of " +
                                std::to_string(Count()));
    return *data[static_cast<size_t>(index)];
}

void EdPhysicsHitsArray::Sort() {
    std::sort(data.begin(), data.end(),
              [](const auto& a, const auto& b) { return a->distance < b->distance; });
}

void EdPhysics::AddPhysicsObject(EdPhysicsObject* pObject) {
    registry().emplace_back(pObject);
}

void EdPhysics::RemovePhysicsObject(EdPhysicsObject* pObject) {
    auto& r = registry();
    // Boxes destroyed without being disabled (a torn-down scene) go too.
    std::erase_if(r, [pObject](const Ref<EdPhysicsObject>& o) { return !o || o == pObject; });
}

std::vector<EdPhysicsObject*> EdPhysics::physicsObjects() {
    std::vector<EdPhysicsObject*> out;
    for (const auto& o : registry()) {
        if (o) out.push_back(o.get());
    }
    return out;
}

EdPhysicsHitsArray EdPhysics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                         float distance, int mask, float offset) {
    EdPhysicsHitsArray hits;
    const Ray ray(origin, direction);
    for (EdPhysicsObject* o : physicsObjects()) {
        // The cheap test first: most boxes lie out of reach.
        if (Vector3::Distance(origin, o->transform()->position()) > distance) continue;
        std::shared_ptr<EdPhysicsHit> record;
        if (o->Raycast(ray, record, mask) && record->distance >= offset &&
            record->distance <= distance)
            hits.AddToList(record);
    }
    RaycastHit engineHit;
    if (Physics::Raycast(origin, direction, engineHit, distance)) {
        if (Transform* t = engineHit.transform(); t && t->GetComponent<EdPhysicsObject>())
            hits.AddToList(EdPhysicsHit::Convert(engineHit));
    }
    return hits;
}

EdPhysicsHitsArray EdPhysics::RaycastAll(const Ray& ray, float distance, int mask) {
    return RaycastAll(ray.origin, ray.direction, distance, mask, 0);
}

EdPhysicsHitsArray EdPhysics::RaycastAll(const Ray& ray, float distance, int mask, float offset) {
    return RaycastAll(ray.origin, ray.direction, distance, mask, offset);
}

bool EdPhysics::Raycast(const Vector3& origin, const Vector3& direction,
                        std::shared_ptr<EdPhysicsHit>& hit, float distance, int mask,
                        float offset) {
    hit = std::make_shared<EdPhysicsHit>();
    EdPhysicsHitsArray hits = RaycastAll(origin, direction, distance, mask, offset);
    if (hits.Count() == 0) return false;
    hits.Sort();
    hit = hits.data.front();
    return true;
}

bool EdPhysics::Raycast(const Vector3& origin, const Vector3& direction,
                        std::shared_ptr<EdPhysicsHit>& hit, float distance, int mask) {
    return Raycast(origin, direction, hit, distance, mask, 0);
}

bool EdPhysics::Raycast(const Vector3& origin, const Vector3& direction,
                        std::shared_ptr<EdPhysicsHit>& hit, float distance) {
    return Raycast(origin, direction, hit, distance, -1);
}

bool EdPhysics::Raycast(const Ray& ray, std::shared_ptr<EdPhysicsHit>& hit, float distance,
                        int mask) {
    return Raycast(ray.origin, ray.direction, hit, distance, mask);
}

void EdPhysics::Reset() {
    registry().clear();
}
