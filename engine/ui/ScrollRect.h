#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/EventSystemHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

/// A viewport onto a larger content rectangle, moved by dragging, by the scroll wheel
/// or by setting the normalised position (0 = left/bottom, 1 = right/top). Headless
/// there is no inertia or elastic spring: an elastic view settles at its bounds when
/// the drag ends.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    /// Moved inside the viewport; normally a child of it.
    Ref<RectTransform> content;
    /// The visible area; this object's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Canvas units per scroll-wheel notch.
    float scrollSensitivity = 1;
    /// Each change of the normalised position.
    ScrollRectEvent onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(const Vector2& value);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min;
        Vector2 max;
        Vector2 size() const { return max - min; }
    };
    RectTransform* viewRect() const;
    /// Content and view in the viewport's space; content grown to the view's size
    /// around its pivot where smaller, as a scroll view treats it.
    void GetBounds(Bounds& view, Bounds& contentBounds) const;
    float GetNormalized(int axis) const;
    void SetNormalized(float value, int axis);
    /// How far the content must move by `delta` more to stay inside the view.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void NotifyIfMoved();

    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
    Vector2 lastNormalized_{-1, -1};
};

}  // namespace engine
