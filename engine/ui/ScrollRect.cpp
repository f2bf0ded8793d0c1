/*
 * Scrolls a content rectangle under a viewport by rewriting the content's anchored position.
 * GetBounds measures both boxes in the viewport's own space, and the normalised position and the
 * clamping offset are worked out from them on demand. OnBeginDrag records a start pair that OnDrag
 * works from until OnEndDrag clears dragging_. Moves end in NotifyIfMoved, which compares with the
 * last reported position before raising onValueChanged; LateUpdate repeats the clamp and that
 * check for changes made elsewhere.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/UISystem.h"

namespace engine {

static const bool scrollEnums = ReflectEnum<ScrollRect::MovementType>(
    "MovementType", {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                     {"Elastic", ScrollRect::MovementType::Elastic},
                     {"Clamped", ScrollRect::MovementType::Clamped}});
ROLVEX_REFLECT(ScrollRect, Behaviour, content, viewport, horizontal, vertical, movementType,
               scrollSensitivity, onValueChanged);

void ScrollRect::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

// Dereferences content and the view unchecked, so callers test content first. Corners pass through
// world space, so scaled or rotated content yields its axis-aligned box in viewport units.
void ScrollRect::GetBounds(Bounds& view, Bounds& contentBounds) const {
    RectTransform* v = viewRect();
    const Rect vr = v->rect();
    view = {vr.min(), vr.max()};
    RectTransform* c = content.get();
    const auto corners = c->GetWorldCorners();
    Vector2 lo(Math::Infinity, Math::Infinity);
    Vector2 hi(Math::NegativeInfinity, Math::NegativeInfinity);
    for (const Vector3& w : corners) {
        const Vector3 p = v->InverseTransformPoint(w);
        lo = Vector2::Min(lo, Vector2(p.x, p.y));
        hi = Vector2::Max(hi, Vector2(p.x, p.y));
    }
    Vector2 size = hi - lo;
    Vector2 centre = (lo + hi) / 2;
    const Vector2 excess = view.size() - size;
    const Vector2 pivot = c->pivot();
    // With a view of 0..100 and content at 60..100 whose pivot is 1, the excess is 60: the centre
    // moves from 80 to 50 and the box becomes 0..100, its upper edge unmoved.
    for (int i = 0; i < 2; ++i) {
        if (excess[i] > 0) {
            centre[i] -= excess[i] * (pivot[i] - 0.5f);
            size[i] = view.size()[i];
        }
    }
    contentBounds = {centre - size / 2, centre + size / 2};
}

// The share of the hidden length below the view's lower edge: a view of 0..100 and content at
// -50..250 hide 200, giving 50 / 200 = 0.25. Content beyond its bounds reads below 0 or above 1.
float ScrollRect::GetNormalized(int axis) const {
    if (!content || !viewRect()) return 0;
    Bounds view, cb;
    GetBounds(view, cb);
    const float hidden = cb.size()[axis] - view.size()[axis];
    if (hidden <= 0 || Math::Approximately(hidden, 0)) return view.min[axis] > cb.min[axis] ? 1 : 0;
    return (view.min[axis] - cb.min[axis]) / hidden;
}

// The inverse of GetNormalized: 0.25 of a hidden 200 puts the content's lower edge 50 below the
// view's. The value is not clamped, and the horizontal and vertical flags do not hold it back.
void ScrollRect::SetNormalized(float value, int axis) {
    if (!content || !viewRect() || std::isnan(value)) return;
    Bounds view, cb;
    GetBounds(view, cb);
    const float hidden = cb.size()[axis] - view.size()[axis];
    const float wantedMin = view.min[axis] - value * hidden;
    const float move = wantedMin - cb.min[axis];
    if (std::fabs(move) <= 0.01f) return;
    // The move is in viewport units; the content's parent may scale differently.
    Vector3 delta;
    delta[axis] = move;
    const Vector3 world = viewRect()->TransformVector(delta);
    Vector3 local = world;
    if (Transform* p = content->parent()) local = p->InverseTransformVector(world);
    content->SetAnchoredPosition(content->anchoredPosition() + Vector2(local.x, local.y));
    NotifyIfMoved();
}

Vector2 ScrollRect::normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

// The axes move one after the other, so a listener can run twice and first see the new x with the
// old y.
void ScrollRect::SetNormalizedPosition(const Vector2& value) {
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

float ScrollRect::horizontalNormalizedPosition() const {
    return GetNormalized(0);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(value, 0);
}

float ScrollRect::verticalNormalizedPosition() const {
    return GetNormalized(1);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(value, 1);
}

Vector2 ScrollRect::CalculateOffset(const Vector2& delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Bounds view, cb;
    GetBounds(view, cb);
    const bool axes[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!axes[i]) continue;
        const float lo = cb.min[i] + delta[i];
        const float hi = cb.max[i] + delta[i];
        // For a view of 0..100, content at -50..250 and a delta of 70, the lower edge would reach
        // 20, so the offset is -20. GetBounds makes the box no smaller than the view, so a gap
        // opens on one side at a time.
        if (lo > view.min[i]) {
            offset[i] = view.min[i] - lo;
        } else if (hi < view.max[i]) {
            offset[i] = view.max[i] - hi;
        }
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    const Vector2 current = content->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) content->SetAnchoredPosition(position);
    NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
    const Vector2 now = normalizedPosition();
    if (now.x == lastNormalized_.x && now.y == lastNormalized_.y) return;
    // Stored before the call, so a listener that moves the content again is compared with this
    // position and not the older one.
    lastNormalized_ = now;
    onValueChanged.Invoke(now);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left || !content) return;
    // From the press, not from where the drag threshold was crossed, so the content
    // stays under the finger.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            *viewRect(), eventData.pressPosition, pointerStartLocal_)) {
        return;
    }
    contentStartPosition_ = content->anchoredPosition();
    // Set last, so a press that cannot be mapped onto the view starts no drag.
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != PointerEventData::InputButton::Left || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), eventData.position,
                                                                  local)) {
        return;
    }
    // Measured from the start of the drag, not the previous event, so clamped steps do not add up
    // to a lasting shift between pointer and content. CalculateOffset needs the step from the
    // current position, hence the subtraction.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    if (!content) return;
    Vector2 delta = eventData.scrollDelta;
    // Wheel up shows what is above: the content moves down.
    delta.y *= -1;
    // A one-axis view takes the stronger wheel direction: a vertical one given (3, 1) scrolls by
    // 3.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    if (movementType != MovementType::Unrestricted) {
        position += CalculateOffset(position - content->anchoredPosition());
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
    if (!content || dragging_ || movementType == MovementType::Unrestricted) {
        if (content) NotifyIfMoved();
        return;
    }
    const Vector2 offset = CalculateOffset(Vector2::zero);
    if (offset != Vector2::zero) {
        SetContentAnchoredPosition(content->anchoredPosition() + offset);
    } else {
        NotifyIfMoved();
    }
}

}  // namespace engine
