/*
 * Small static helpers that put one question each to the engine's input, physics, navigation mesh,
 * clock or interface and return a plain answer. The casts that leave out an object share one
 * template, which moves that object's hierarchy to another layer, runs the query it was handed and
 * puts the layers back. Its backup map is the state kept here between calls, and a hook registered
 * at the end empties it. The double-tap test keeps its counter and time in variables owned by the
 * caller.
 */
#include "core/Utils.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Screen.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GUI.h"
#include "player/PlayerLook.h"

using namespace engine;

namespace RolvexUtils {

bool Utils::AnyKeyUp(const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](KeyCode k) { return Input::GetKeyUp(k); });
}

bool Utils::AnyKeyDown(const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](KeyCode k) { return Input::GetKeyDown(k); });
}

bool Utils::AnyKeyPressed(const std::vector<KeyCode>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](KeyCode k) { return Input::GetKey(k); });
}

bool Utils::IsPointInScreen(const Vector2& point) {
    return point.x >= 0 && point.x <= static_cast<float>(Screen::width()) && point.y >= 0 &&
           point.y <= static_cast<float>(Screen::height());
}

// Rounding to whole milliseconds comes before the split, so the units carry correctly: 59.9996 s
// becomes 60000 ms and prints " 1m", not 59 seconds and a fraction. Zero units are left out, and
// each unit but days brings its own leading space.
std::string Utils::PrettySeconds(float seconds) {
    const auto totalMs =
        static_cast<int64_t>(std::nearbyint(static_cast<double>(seconds) * 1000.0));
    const int64_t days = totalMs / 86400000;
    const int64_t hours = totalMs / 3600000 % 24;
    const int64_t minutes = totalMs / 60000 % 60;
    const int64_t secs = totalMs / 1000 % 60;
    const int64_t ms = totalMs % 1000;
    // fmt rather than string concatenation: g++ 12 warns falsely on the latter at -O3.
    std::string text;
    auto out = std::back_inserter(text);
    if (days > 0) fmt::format_to(out, "{}d", days);
    if (hours > 0) fmt::format_to(out, " {}h", hours);
    if (minutes > 0) fmt::format_to(out, " {}m", minutes);
    if (ms > 0) {
        fmt::format_to(out, " {}.{}s", secs, ms / 100);
    } else if (secs > 0) {
        fmt::format_to(out, " {}s", secs);
    }
    // Nothing was written for zero, and nothing for a negative duration either, since its parts
    // all fail the tests above.
    return text.empty() ? "0s" : text;
}

float Utils::GetAxisRawScrollUniversal() {
    const float v = Input::GetAxisRaw("Mouse ScrollWheel");
    return v < 0 ? -1.0f : (v > 0 ? 1.0f : 0.0f);
}

float Utils::GetPinch() {
    if (Input::touchCount() != 2) return 0;
    const Touch a = Input::GetTouch(0);
    const Touch b = Input::GetTouch(1);
    // Taking off this frame's movement gives where each finger was before. Touches now at x 100
    // and 300 that moved by -10 and +10 were 180 apart and are 200 apart, so the result is 20;
    // fingers closing in give a negative number.
    const Vector2 aBefore = a.position - a.deltaPosition;
    const Vector2 bBefore = b.position - b.deltaPosition;
    return (a.position - b.position).magnitude() - (aBefore - bBefore).magnitude();
}

float Utils::GetZoomUniversal() {
    // A present mouse wins even on a touch device. The two sources differ in scale: the wheel
    // gives -1, 0 or 1, the pinch a distance in pixels.
    if (Input::mousePresent()) return GetAxisRawScrollUniversal();
    if (Input::touchSupported()) return GetPinch();
    return 0;
}

Quaternion Utils::ClampRotationAroundXAxis(Quaternion q, float min, float max) {
    // w = 0 is a half turn: dividing by it would give infinities. Its pitch is
    // ±180°, which the clamp brings into range; the rest of the turn is dropped.
    if (std::fabs(q.w) < 1e-12f) {
        // The sign of x picks the side: with limits -80 and 80, a positive x ends at 80°. As in
        // the general case, min must not exceed max, which std::clamp requires.
        const float pitch = std::clamp(q.x >= 0 ? 180.0f : -180.0f, min, max);
        return Quaternion(std::tan(0.5f * Math::Deg2Rad * pitch), 0, 0, 1);
    }
    // Scaled so that w is 1, x is the tangent of half the pitch, which atan can turn back into
    // degrees. A pure 90° pitch has x = w, so x becomes 1 and atan gives 45°, doubled to 90°; a
    // maximum of 60° then stores tan 30°, about 0.577.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    float pitch = 2.0f * Math::Rad2Deg * std::atan(q.x);
    pitch = std::clamp(pitch, min, max);
    q.x = std::tan(0.5f * Math::Deg2Rad * pitch);
    return q;
}

float Utils::ClosestDistance(const Collider* a, const Collider* b) {
    if (a->bounds().Intersects(b->bounds())) return 0;
    const Vector3 onA = a->ClosestPoint(b->transform()->position());
    const Vector3 onB = b->ClosestPoint(a->transform()->position());
    return Vector3::Distance(onA, onB);
}

// Walks the hierarchy with an explicit stack. The exclusion holds only if the query's layer mask
// leaves out the "Ignore Raycast" layer. With a null `ignore` the map stays empty and the query
// runs unchanged. The query must not start another of these casts, because that would clear the
// backups still needed here.
template <class Cast>
bool Utils::CastWithout(GameObject* ignore, Cast cast) {
    // Entries stay in the map after a cast, so without this the restore loop would also write old
    // layers onto objects of an earlier call.
    castBackups.clear();
    if (ignore) {
        std::vector<Transform*> stack{ignore->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            castBackups[t] = t->gameObject()->layer();
            t->gameObject()->SetLayer(LayerMask::kIgnoreRaycastLayer);
            for (Transform* c : t->children())
                stack.push_back(c);
        }
    }
    // The result is held back so that the layers are restored before the caller acts on it.
    const bool result = cast();
    for (auto& [t, layer] : castBackups)
        t->gameObject()->SetLayer(layer);
    return result;
}

bool Utils::RaycastWithout(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, GameObject* ignore, int layerMask) {
    return CastWithout(
        ignore, [&] { return Physics::Raycast(origin, direction, hit, maxDistance, layerMask); });
}

bool Utils::LinecastWithout(const Vector3& start, const Vector3& end, RaycastHit& hit,
                            GameObject* ignore, int layerMask) {
    return CastWithout(ignore, [&] { return Physics::Linecast(start, end, hit, layerMask); });
}

bool Utils::SphereCastWithout(const Vector3& origin, float sphereRadius, const Vector3& direction,
                              RaycastHit& hit, float maxDistance, GameObject* ignore,
                              int layerMask) {
    return CastWithout(ignore, [&] {
        return Physics::SphereCast(origin, sphereRadius, direction, hit, maxDistance, layerMask);
    });
}

bool Utils::IsCursorOverUserInterface() {
    // A held immediate-mode control counts even in a scene without an event system, so it is
    // tested first.
    if (GUIUtility::hotControl != 0) return true;
    EventSystem* events = EventSystem::current();
    if (!events) return false;
    if (events->IsPointerOverGameObject()) return true;
    for (int i = 0; i < Input::touchCount(); ++i) {
        if (events->IsPointerOverGameObject(Input::GetTouch(i).fingerId)) return true;
    }
    return false;
}

Vector3 Utils::RandomUnitCircleOnNavMesh(const Vector3& position, float radiusMultiplier) {
    // The flat circle is laid on the ground plane, its y becoming z, and the height stays that of
    // `position`. With a multiplier of 5 the candidate lies up to 5 away and the search reaches 10
    // further, so the result can be 15 away.
    const Vector2 r = Random::insideUnitCircle() * radiusMultiplier;
    const Vector3 candidate(position.x + r.x, position.y, position.z + r.y);
    NavMeshHit hit;
    if (NavMesh::SamplePosition(candidate, hit, radiusMultiplier * 2, NavMesh::AllAreas)) {
        return hit.position;
    }
    return position;
}

Vector3 Utils::ReachableRandomUnitCircleOnNavMesh(const Vector3& position, float radiusMultiplier,
                                                  int solverAttempts) {
    for (int i = 0; i < solverAttempts; ++i) {
        const Vector3 candidate = RandomUnitCircleOnNavMesh(position, radiusMultiplier);
        NavMeshHit hit;
        // A false result means the straight line met no edge of the mesh, so the candidate is
        // taken. With zero or fewer attempts the loop is skipped and `position` comes back.
        if (!NavMesh::Raycast(position, candidate, hit, NavMesh::AllAreas)) return candidate;
    }
    return position;
}

bool Utils::IsReachableVertically(const Collider* origin, const Collider* other,
                                  float maxDistance) {
    const Vector3 p = origin->ClosestPoint(other->transform()->position());
    const Vector3 q = other->ClosestPoint(origin->transform()->position());
    const Bounds ob = other->bounds();
    const Bounds sb = origin->bounds();
    // The target points share the x and z of the spot on `other` nearest the origin, at the
    // middle, top and bottom heights of its bounding box.
    const Vector3 mid(q.x, ob.center.y, q.z);
    const Vector3 targets[] = {mid, mid + Vector3::up * ob.extents.y,
                               mid - Vector3::up * ob.extents.y};
    const Vector3 m(p.x, sb.center.y, p.z);
    const Vector3 t = m + Vector3::up * sb.extents.y;

    // The length is tested first, which saves a cast for lines that are too long. Trigger
    // colliders do not block.
    auto passes = [&](const Vector3& s, const Vector3& g, float limit) {
        if (Vector3::Distance(s, g) > limit) return false;
        RaycastHit hit;
        return !Physics::Linecast(s, g, hit, Physics::kDefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore);
    };
    for (const Vector3& g : targets) {
        if (passes(m, g, maxDistance)) return true;
    }
    for (const Vector3& g : targets) {
        // Starting from the top costs the half height climbed to get there: with a limit of 3 and
        // a half height of 1, these lines may be at most 2 long.
        if (passes(t, g, maxDistance - sb.extents.y)) return true;
    }
    return false;
}

bool Utils::PlayerCloserThan(const Transform* at, float reach) {
    const GameObject* player = PlayerLook::player.get();
    return at && player &&
           Vector3::Distance(at->position(), player->transform()->position()) < reach;
}

bool Utils::DoubleTap(float& clicked, float& clicktime, float delay, bool countTap) {
    const float now = Time::time;
    if (countTap) clicked += 1;
    // The first tap starts the window; frames without a tap leave it where it began.
    if (countTap && clicked == 1) clicktime = now;
    // With a delay of 0.3, taps at 10.0 and 10.2 give a count of 2 and a gap of 0.2, so this
    // succeeds and clears both values for the next pair.
    if (clicked > 1 && now - clicktime < delay) {
        clicked = 0;
        clicktime = 0;
        return true;
    }
    // A second tap that came too late leaves the count at 2 and the window where it began, until a
    // third tap or a full second resets it.
    if (clicked > 2 || now - clicktime > 1) clicked = 0;
    return false;
}

}  // namespace RolvexUtils

namespace {
// The variable exists for its initialiser, which registers the hook at start-up. The map keeps raw
// Transform pointers after a cast, and clearing it drops them.
[[maybe_unused]] const bool resetHook =
    engine::Runtime::AddResetHook("Utils", [] { RolvexUtils::Utils::castBackups.clear(); });
}  // namespace
