/*
 * Casts rays against the building system's own registered boxes and merges in the engine's physics
 * hit when it strikes an object carrying such a box. Boxes join and leave one shared registry,
 * which has no locking. RaycastAll gathers the hits unsorted, and Raycast sorts them and returns
 * the nearest. The shorter overloads fill in defaults and forward to the full ones.
 */
#include "building/EdPhysics.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "building/EdPhysicsObject.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {
// Boxes in registration order. A settlement holds tens of thousands of sockets and the
// area of interest switches them by the hundred, so leaving is a look-up that empties
// the box's slot; the emptied slots are squeezed out once they are half the list.
struct Registry {
    std::vector<Ref<EdPhysicsObject>> slots;
    // Maps a box to its position in slots. The pointer is a key only and is never followed, since
    // the box may be gone.
    std::unordered_map<const EdPhysicsObject*, size_t> index;
    // Counts the slots emptied by RemovePhysicsObject; boxes destroyed without it aren't included
    // until Compact clears them out.
    size_t empty = 0;

    /// The slot that holds `o` now; none for a box that left or was destroyed.
    std::optional<size_t> Find(const EdPhysicsObject* o) const {
        const auto it = index.find(o);
        // The slot is compared as well because a destroyed box leaves its key behind, and a new
        // box may get the same address. The old slot's handle is empty by then, so the newcomer
        // counts as unregistered.
        if (it == index.end() || slots[it->second].get() != o) return std::nullopt;
        return it->second;
    }
    void Compact() {
        // Squeezing keeps the registration order but shifts positions, so every index entry is
        // rebuilt; this also discards the keys of destroyed boxes.
        std::erase_if(slots, [](const Ref<EdPhysicsObject>& o) { return !o; });
        index.clear();
        for (size_t i = 0; i < slots.size(); ++i)
            index[slots[i].get()] = i;
        empty = 0;
    }
};
Registry& registry() {
    static Registry r;
    return r;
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
    // A negative or too large index throws, so an empty list throws for any index.
    if (index < 0 || index >= Count())
        throw std::out_of_range("building hit " + std::to_string(index) + " of " +
                                std::to_string(Count()));
    return *data[static_cast<size_t>(index)];
}

void EdPhysicsHitsArray::Sort() {
    // Nearest first. Hits at equal distance come in no fixed order, as std::sort isn't stable.
    std::sort(data.begin(), data.end(),
              [](const auto& a, const auto& b) { return a->distance < b->distance; });
}

void EdPhysics::AddPhysicsObject(EdPhysicsObject* pObject) {
    Registry& r = registry();
    // Null and a box already registered are ignored, so registering twice is harmless and doesn't
    // change the order.
    if (!pObject || r.Find(pObject)) return;
    r.index[pObject] = r.slots.size();
    r.slots.emplace_back(pObject);
}

void EdPhysics::RemovePhysicsObject(EdPhysicsObject* pObject) {
    Registry& r = registry();
    const std::optional<size_t> at = r.Find(pObject);
    if (!at) return;
    // Emptying the slot leaves the positions of the other boxes valid, which erasing it would not.
    // With ten slots, the fifth removal leaves the list alone (5 * 2 is not above 10) and the
    // sixth compacts it.
    r.slots[*at].Reset();
    r.index.erase(pObject);
    // Boxes destroyed without being disabled (a torn-down scene) read as empty too.
    if (++r.empty * 2 > r.slots.size()) r.Compact();
}

std::vector<EdPhysicsObject*> EdPhysics::physicsObjects() {
    // Builds a fresh list, so a box that joins or leaves during a walk over the result doesn't
    // disturb the walk. The pointers don't keep the boxes alive.
    std::vector<EdPhysicsObject*> out;
    for (const auto& o : registry().slots) {
        if (o) out.push_back(o.get());
    }
    return out;
}

EdPhysicsHitsArray EdPhysics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                         float distance, int mask, float offset) {
    EdPhysicsHitsArray hits;
    const Ray ray(origin, direction);
    // Reach is measured to the box's position, not its surface: with a distance of 15, a box
    // centred 15.2 away is skipped even if its near face is closer.
    for (EdPhysicsObject* o : physicsObjects()) {
        // The cheap test first: most boxes lie out of reach.
        if (Vector3::Distance(origin, o->transform()->position()) > distance) continue;
        std::shared_ptr<EdPhysicsHit> record;
        // Both limits are inclusive: with an offset of 2 and a distance of 15, a hit at 1.9 is
        // dropped while hits at 2 and 15 count.
        if (o->Raycast(ray, record, mask) && record->distance >= offset &&
            record->distance <= distance)
            hits.AddToList(record);
    }
    RaycastHit engineHit;
    if (Physics::Raycast(origin, direction, engineHit, distance)) {
        // The box must sit on the very object struck. One that was also hit in the loop above is
        // then listed twice, which doesn't alter which hit is nearest.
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
    // A miss still leaves a blank record in hit instead of null, so the result has to be judged by
    // the return value.
    hit = std::make_shared<EdPhysicsHit>();
    EdPhysicsHitsArray hits = RaycastAll(origin, direction, distance, mask, offset);
    if (hits.Count() == 0) return false;
    // The hits arrive in registration order with the engine's hit last, so the front is the
    // nearest only after sorting.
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
    // A mask of -1 has all bits set and so names every layer.
    return Raycast(origin, direction, hit, distance, -1);
}

bool EdPhysics::Raycast(const Ray& ray, std::shared_ptr<EdPhysicsHit>& hit, float distance,
                        int mask) {
    return Raycast(ray.origin, ray.direction, hit, distance, mask);
}

void EdPhysics::Reset() {
    // Replaces slots, index and counter together, since they are only valid as a set.
    registry() = Registry{};
}
