#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class RectTransform;

/// A value between minValue and maxValue, set by pressing or dragging along the
/// slider. The fill and handle rectangles are anchored to show the value.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    /// Stretched from the start to the value (its anchors are set).
    Ref<RectTransform> fillRect;
    /// Anchored at the value; its parent is the area a press maps onto.
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    /// Values round to whole numbers (halves to even).
    bool wholeNumbers = false;
    SliderEvent onValueChanged;

    /// Clamped to minValue..maxValue (and rounded with wholeNumbers) as read.
    float value() const;
    /// Clamps and rounds; runs onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// 0..1 between minValue and maxValue; 0 when they are equal.
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    float ClampValue(float v) const;
    void Set(float v, bool sendCallback);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    int axis() const;
    bool reversed() const;

    float value_ = 0;
};

}  // namespace engine
