/*
 * Keeps a local position, rotation and scale and works out world values by climbing the parent
 * chain on every call, with nothing cached. World setters convert their argument into the parent's
 * space and hand it to the local setters. Those, like re-parenting, reordering and copying, go
 * through Touch, which marks the transform and records it in the change lists. SetParent keeps
 * parent and child links matched, and brings the object's scene and activity in line with its new
 * parent.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/base/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

// Clears this transform's entries in the change lists, which hold raw pointers that would
// otherwise dangle.
Transform::~Transform() {
    TransformChangeList::Forget(*this);
}

// Marks only this transform: descendants are not recorded, although their world pose moves with
// it.
void Transform::Touch() {
    hasChanged = true;
    ++changeEpoch_;
    TransformChangeList::Record(*this);
}

void Transform::SetLocalPosition(const Vector3& v) {
    localPosition_ = v;
    Touch();
}

// Normalizing here keeps the stored rotation at unit length when many small turns are multiplied
// in.
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = Quaternion::Normalize(q);
    Touch();
}

void Transform::SetLocalScale(const Vector3& v) {
    localScale_ = v;
    Touch();
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    SetLocalRotation(Quaternion::Euler(degrees));
}

// The parent's matrix stands on the left, so a point goes through the local pose first and then
// through each ancestor up to the root.
Matrix4x4 Transform::localToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& v) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(v) : v);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Quaternion::Euler(degrees));
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s = Vector3::Scale(s, t->localScale_);
    return s;
}

Vector3 Transform::forward() const {
    return rotation() * Vector3::forward;
}
Vector3 Transform::right() const {
    return rotation() * Vector3::right;
}
Vector3 Transform::up() const {
    return rotation() * Vector3::up;
}

void Transform::SetForward(const Vector3& direction) {
    SetRotation(Quaternion::LookRotation(direction));
}

void Transform::SetUp(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::up, direction));
}

void Transform::SetRight(const Vector3& direction) {
    SetRotation(Quaternion::FromToRotation(Vector3::right, direction));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return localToWorldMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return worldToLocalMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::TransformDirection(const Vector3& d) const {
    return rotation() * d;
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return Quaternion::Inverse(rotation()) * d;
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    return localToWorldMatrix().MultiplyVector(v);
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return worldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(const Vector3& offset, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(offset) : offset));
}

namespace {
// A turn in the object's own axes applies after its rotation, a world turn before it.
void Turn(Transform& t, const Quaternion& q, Space space) {
    if (space == Space::Self) {
        t.SetLocalRotation(t.localRotation() * q);
    } else {
        t.SetRotation(q * t.rotation());
    }
}
}  // namespace

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    Turn(*this, Quaternion::Euler(eulerDegrees), space);
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    Turn(*this, Quaternion::AngleAxis(degrees, axis), space);
}

// Swings the offset from point by q, then turns the object by the same q. With point (1, 0, 0),
// position (3, 0, 0) and 180 degrees about y, the offset (2, 0, 0) becomes (-2, 0, 0) and the
// position (-1, 0, 0).
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion q = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 d = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// The walk starts at this transform, so it counts as its own child; SetParent relies on that to
// refuse itself as parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

void Transform::RemoveChild(Transform* child) {
    std::erase(children_, child);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("Cannot parent " + name() + " under its own child");
        return;
    }
    if (newParent && newParent->gameObject()->isTemplate() != gameObject()->isTemplate()) {
        Debug::LogError("Cannot parent " + name() + " under " + newParent->name() +
                        ": one is part of a template and the other is not");
        return;
    }
    // Read before the links change, because these values are derived through the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    if (parent_) parent_->RemoveChild(this);
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);

    // The fields are written directly rather than through the setters, so the whole move ends in
    // the single Touch below.
    if (worldPositionStays) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ =
                Quaternion::Normalize(Quaternion::Inverse(newParent->rotation()) * worldRot);
            const Vector3 ps = newParent->lossyScale();
            // An axis where the parent's scale is 0 keeps the world scale instead of dividing by
            // zero. Otherwise world 6 under a parent of 2 gives local 3.
            auto div = [](float a, float b) { return b == 0 ? a : a / b; };
            localScale_ =
                Vector3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z));
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    Touch();

    GameObject* go = gameObject();
    Runtime& rt = Runtime::Get();
    if (newParent && newParent->gameObject()->scene() != go->scene()) {
        rt.MoveGameObjectToScene(go, newParent->gameObject()->scene());
    }
    const bool was = go->activeInHierarchy();
    // A root has no parent to hold it inactive, hence true; callbacks follow only when the
    // effective state really flips.
    go->RefreshActiveInHierarchy(newParent ? newParent->gameObject()->activeInHierarchy() : true);
    if (was != go->activeInHierarchy()) rt.OnActiveChanged(go, go->activeInHierarchy());
}

// Roots have no sibling list, so their index is their place among the scene's roots in creation
// order.
int Transform::GetSiblingIndex() const {
    if (!parent_) {
        if (!gameObject()->scene()) return 0;  // a template's root
        const auto roots = gameObject()->scene()->GetRootGameObjects();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    // Taken out first, so index counts places among the other siblings: in [A, B, C], moving A to
    // 1 gives [B, A, C].
    std::erase(sib, this);
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    Touch();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

// Each step takes the first child with a matching name and never backs up to try a later one of
// the same name. An empty path gives null; a trailing slash is ignored, so "a/" finds the same
// child as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_) {
            if (c->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
    // A copy, because each SetParent call erases from children_ while the loop runs.
    auto kids = children_;
    for (Transform* c : kids)
        c->SetParent(nullptr, true);
}

// Copies the local pose only; parent and children stay those of this transform. The source must be
// a Transform, as the cast is unchecked.
void Transform::OnCopied(const Component& source) {
    const auto& s = static_cast<const Transform&>(source);
    localPosition_ = s.localPosition_;
    localRotation_ = s.localRotation_;
    localScale_ = s.localScale_;
    Touch();
}

}  // namespace engine
