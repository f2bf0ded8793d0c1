/*
 * Maps a pointer position along one axis to a number and shows that number through the anchors of
 * the fill and handle. A press or drag goes through UpdateDrag, which finds a 0..1 fraction and
 * passes it by SetNormalizedValue to Set, where clamping, storing, redrawing and notifying happen
 * in that order. The range fields are public and can change at any time, so value() clamps again
 * on reading.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

static const bool sliderEnums = ReflectEnum<Slider::Direction>(
    "SliderDirection", {{"LeftToRight", Slider::Direction::LeftToRight},
                        {"RightToLeft", Slider::Direction::RightToLeft},
                        {"BottomToTop", Slider::Direction::BottomToTop},
                        {"TopToBottom", Slider::Direction::TopToBottom}});
static const auto sliderType =
    Reflect<Slider>("Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify);

// NaN becomes minValue, and the limits are sorted so a minValue above maxValue still clamps. With
// wholeNumbers, 2.5 gives 2 and 3.5 gives 4.
float Slider::ClampValue(float v) const {
    if (std::isnan(v)) v = minValue;
    const float lo = Math::Min(minValue, maxValue);
    const float hi = Math::Max(minValue, maxValue);
    float c = Math::Clamp(v, lo, hi);
    if (wholeNumbers) c = Math::Round(c);
    return c;
}

float Slider::value() const {
    return ClampValue(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool sendCallback) {
    const float c = ClampValue(v);
    // Compared with the clamped value, not the raw value_: if 5 is stored and maxValue drops to 3,
    // setting 3 is no change and raises no event.
    const bool changed = c != value();
    value_ = c;
    // Runs before the callback, so listeners find the anchors already matching the new value.
    UpdateVisuals();
    if (changed && sendCallback) onValueChanged.Invoke(c);
}

float Slider::normalizedValue() const {
    if (Math::Approximately(minValue, maxValue)) return 0;
    return Math::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float v) {
    SetValue(Math::Lerp(minValue, maxValue, v));
}

int Slider::axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

// The limits may have changed since value_ was stored, so it is clamped and drawn again, without
// running onValueChanged.
void Slider::OnEnable() {
    Selectable::OnEnable();
    value_ = ClampValue(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo = Vector2::zero;
        Vector2 hi = Vector2::one;
        // At 0.25 the fill spans 0..0.25 along the axis, or 0.75..1 when reversed; the other axis
        // stays fully stretched.
        if (reversed()) {
            lo[a] = 1 - n;
        } else {
            hi[a] = n;
        }
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = Vector2::zero;
        Vector2 hi = Vector2::one;
        lo[a] = hi[a] = reversed() ? 1 - n : n;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    // The area the handle moves in, else the fill's, else the slider itself.
    const RectTransform* area = nullptr;
    if (handleRect && handleRect->parent()) {
        area = dynamic_cast<const RectTransform*>(handleRect->parent());
    } else if (fillRect && fillRect->parent()) {
        area = dynamic_cast<const RectTransform*>(fillRect->parent());
    }
    if (!area) area = rectTransform();
    if (!area) return;
    const Rect r = area->rect();
    const int a = axis();
    // A collapsed area has no length to divide by, so the value is left alone.
    if (r.size()[a] <= 0) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, eventData.position,
                                                                  local)) {
        return;
    }
    // Local coordinates count from the pivot, so the area's minimum is subtracted: in an area of
    // -100..100, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 when reversed. Clamping pins a
    // pointer beyond the area to the nearer end.
    float t = Math::Clamp01((local[a] - r.min()[a]) / r.size()[a]);
    if (reversed()) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    // Tested on each event, so a slider made non-interactable in mid-drag stops following the
    // pointer.
    if (eventData.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    // A slider follows the pointer from the first pixel.
    eventData.useDragThreshold = false;
}

}  // namespace engine
