/*
 * Derives an element's size and place from its anchors, pivot and offsets, and writes the result
 * to the plain transform's local position. Sizes are worked out on demand by walking up the
 * parents. Reads go through Reconcile, which takes outside moves into the anchored position
 * without moving anything. Setters first bring the element up to date, then change a field and
 * re-place it, with its whole subtree where sizes or reference points may shift. The remembered
 * local position, reference point and parent id tell this class's own writes from outside ones.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Reflect.h"
#include "engine/ui/Canvas.h"

namespace engine {

static const auto rectTransformType =
    Reflect<RectTransform>("RectTransform")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition,
                  &RectTransform::SetAnchoredPosition);

namespace {

bool Same(const Vector2& a, float x, float y) {
    return a.x == x && a.y == y;
}

}  // namespace

void RectTransform::SetAnchorMin(const Vector2& v) {
    // Comes before the change, here and in the setters below, so a pending outside move is taken
    // over while the old values still hold. A fresh element would otherwise be measured from the
    // new anchors.
    Sync();
    if (Same(anchorMin_, v.x, v.y)) return;
    anchorMin_ = v;
    Place();
}

void RectTransform::SetAnchorMax(const Vector2& v) {
    Sync();
    if (Same(anchorMax_, v.x, v.y)) return;
    anchorMax_ = v;
    Place();
}

void RectTransform::SetPivot(const Vector2& v) {
    Sync();
    if (Same(pivot_, v.x, v.y)) return;
    pivot_ = v;
    Place();
}

void RectTransform::SetSizeDelta(const Vector2& v) {
    Sync();
    if (Same(sizeDelta_, v.x, v.y)) return;
    sizeDelta_ = v;
    Place();
}

Vector2 RectTransform::anchoredPosition() const {
    Reconcile(AnchorReference());
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const Vector2& v) {
    // Without this, a pending outside move would be taken over after the assignment and overwrite
    // the new value.
    Sync();
    if (Same(anchoredPosition_, v.x, v.y)) return;
    anchoredPosition_ = v;
    // Children sit relative to this rectangle's pivot, so a move leaves them be.
    Sync();
}

Vector3 RectTransform::anchoredPosition3D() const {
    Reconcile(AnchorReference());
    return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& v) {
    Sync();
    anchoredPosition_ = Vector2(v.x, v.y);
    const Vector3 lp = localPosition();
    // Writes back the same x and y, so Reconcile sees no outside move and the new anchored
    // position survives until Place.
    if (lp.z != v.z) SetLocalPosition({lp.x, lp.y, v.z});
    Place();
}

Vector2 RectTransform::offsetMin() const {
    Reconcile(AnchorReference());
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

void RectTransform::SetOffsetMin(const Vector2& v) {
    const Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    // Shifts the pivot so the top-right corner stays put. With size 100, pivot 0.5 and position 0,
    // moving the minimum from -50 to -30 gives size 80 and position 10, and the maximum is still
    // 50.
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one - pivot_);
    Place();
}

Vector2 RectTransform::offsetMax() const {
    Reconcile(AnchorReference());
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

void RectTransform::SetOffsetMax(const Vector2& v) {
    const Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    // The mirror case holds the bottom-left corner: moving the maximum from 50 to 70 gives size
    // 120 and position 10, so the minimum stays -50.
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    Place();
}

Vector2 RectTransform::ComputeSize() const {
    if (Canvas* canvas = drivingCanvas_.get()) canvas->DriveRect();
    Vector2 parentSize;
    if (auto p = dynamic_cast<const RectTransform*>(parent())) parentSize = p->ComputeSize();
    // Anchors 0 and 1 in a parent 300 wide with a sizeDelta of -20 give 280. A parent that is no
    // RectTransform counts as size 0, leaving sizeDelta alone.
    return sizeDelta_ + Vector2::Scale(anchorMax_ - anchorMin_, parentSize);
}

Vector2 RectTransform::ReferenceIn(const Vector2& parentSize, const Vector2& parentPivot) const {
    // Parent space has its origin at the parent's pivot. For a parent 200 wide with pivot 0.5, the
    // left edge is -100; anchors 0.25 and 0.75 fall at -50 and 50, and an own pivot of 1 picks 50.
    const Vector2 parentMin = -Vector2::Scale(parentPivot, parentSize);
    const Vector2 lo = parentMin + Vector2::Scale(anchorMin_, parentSize);
    const Vector2 hi = parentMin + Vector2::Scale(anchorMax_, parentSize);
    return lo + Vector2::Scale(hi - lo, pivot_);
}

Vector2 RectTransform::AnchorReference() const {
    auto p = dynamic_cast<const RectTransform*>(parent());
    if (!p) return {};
    return ReferenceIn(p->ComputeSize(), p->pivot_);
}

Rect RectTransform::rect() const {
    const Vector2 size = ComputeSize();
    return {-Vector2::Scale(pivot_, size), size};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0),
            Vector3(r.xMax(), r.yMax(), 0), Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() {
    Sync();
    auto corners = GetLocalCorners();
    const Matrix4x4 m = localToWorldMatrix();
    for (Vector3& c : corners)
        c = m.MultiplyPoint3x4(c);
    return corners;
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) {
    const auto c = GetWorldCorners();
    for (int i = 0; i < 4; ++i)
        corners[i] = c[static_cast<size_t>(i)];
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Sync();
    const int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 parentSize;
    if (auto p = dynamic_cast<const RectTransform*>(parent())) parentSize = p->ComputeSize();
    // Solves ComputeSize for sizeDelta: a size of 120 under a parent 300 wide with anchors 0 and 1
    // needs -180.
    sizeDelta_[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
    Place();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    Sync();
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromMax = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromMax ? 1.0f : 0.0f;
    const Vector2 oldMin = anchorMin_, oldMax = anchorMax_, oldSize = sizeDelta_,
                  oldPos = anchoredPosition_;
    // Both anchors meet on the chosen edge, so sizeDelta equals the size on this axis; the other
    // axis keeps its values.
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // The sign follows the edge, since y grows upwards. With inset 10, size 40 and pivot 0.5, the
    // pivot lies at 30 from the left edge but at -30 from the top.
    anchoredPosition_[axis] =
        fromMax ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    if (Same(anchorMin_, oldMin.x, oldMin.y) && Same(anchorMax_, oldMax.x, oldMax.y) &&
        Same(sizeDelta_, oldSize.x, oldSize.y) && Same(anchoredPosition_, oldPos.x, oldPos.y)) {
        return;  // a layout that puts things where they are costs nothing more
    }
    Place();
}

void RectTransform::ForceUpdateRectTransforms() {
    SyncTree();
}

void RectTransform::Sync() {
    SyncWith(AnchorReference());
}

Vector2 RectTransform::Reconcile(const Vector2& ref) const {
    const Vector3 lp = localPosition();
    const int parentId = parent() ? parent()->GetInstanceID() : 0;
    // Exact comparison works because lastLocal_ holds the very value last read or written, so any
    // difference is a move made elsewhere.
    const bool movedOutside = !Same(lastLocal_, lp.x, lp.y);
    if (!placed_) {
        // Fresh, or just took over an object's plain transform: keep where it is.
        anchoredPosition_ = Vector2(lp.x, lp.y) - ref;
    } else if (parentId != lastParentId_) {
        // Re-parented. An unchanged local position means the local values were kept;
        // a changed one that the world position was, so measure it from the new parent.
        if (movedOutside) anchoredPosition_ = Vector2(lp.x, lp.y) - ref;
    } else if (movedOutside) {
        // Uses the old reference point, because the move was made against it. If the local
        // position became 30 while the reference was 0 and the reference is now 50, the offset is
        // 30 and the element belongs at 80; the new reference would give -20.
        anchoredPosition_ = Vector2(lp.x, lp.y) - lastRef_;
    }
    placed_ = true;
    lastParentId_ = parentId;
    lastRef_ = ref;
    // Records where the element is, not where it belongs. A read moves nothing, so recording the
    // target would make the next read take the gap for an outside move.
    lastLocal_ = Vector2(lp.x, lp.y);
    return ref + anchoredPosition_;
}

void RectTransform::SyncWith(const Vector2& ref) {
    const Vector2 want = Reconcile(ref);
    const Vector3 lp = localPosition();
    if (!Same(want, lp.x, lp.y)) SetLocalPosition({want.x, want.y, lp.z});
    // Marks the position as this class's own write, so the next Reconcile does not take it for an
    // outside move.
    lastLocal_ = want;
}

void RectTransform::SyncTree() {
    if (Canvas* canvas = drivingCanvas_.get()) canvas->DriveRect();
    auto p = dynamic_cast<const RectTransform*>(parent());
    if (p) {
        SyncSubtree(p->ComputeSize(), p->pivot_, true);
    } else {
        // Without a rect parent the reference point is zero, so the local position equals the
        // anchored one.
        SyncSubtree({}, {}, false);
    }
}

void RectTransform::SyncSubtree(const Vector2& parentSize, const Vector2& parentPivot,
                                bool rectParent) {
    // Sizes are handed down, so the whole tree costs one visit per element.
    SyncWith(rectParent ? ReferenceIn(parentSize, parentPivot) : Vector2{});
    const Vector2 size = sizeDelta_ + Vector2::Scale(anchorMax_ - anchorMin_, parentSize);
    for (Transform* child : children()) {
        // A child with a plain transform ends the walk on its branch; rect transforms below it are
        // not visited.
        if (auto rt = dynamic_cast<RectTransform*>(child)) {
            rt->SyncSubtree(size, pivot_, true);
        }
    }
}

void RectTransform::Place() {
    // This element's size or reference point may have changed, and with it the
    // reference points of everything below.
    SyncTree();
}

void RectTransform::OnCopied(const Component& source) {
    Transform::OnCopied(source);
    const auto& s = static_cast<const RectTransform&>(source);
    anchorMin_ = s.anchorMin_;
    anchorMax_ = s.anchorMax_;
    pivot_ = s.pivot_;
    sizeDelta_ = s.sizeDelta_;
    // Goes through the getter so that outside moves the source has not yet taken over are copied
    // too.
    anchoredPosition_ = s.anchoredPosition();
    // The copy is placed against whatever parent it gets from its anchored position.
    placed_ = true;
    // Meant to match no parent, so the next Reconcile takes the re-parented branch: an untouched
    // local position keeps the copied offset, a changed one is measured from the new parent.
    lastParentId_ = -1;
    lastLocal_ = Vector2(localPosition().x, localPosition().y);
    lastRef_ = s.lastRef_;
}

}  // namespace engine
