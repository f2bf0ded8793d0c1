/*
 * Turns pointer events into strokes and hands each finished one to the recognizer. A press claims
 * the panel by storing its pointer id, drags and the lift count only for that id, and the lift
 * frees the panel before the stroke is judged.
 */
#include "engine/kits/gestures/GestureDrawing.h"

#include "engine/base/Debug.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

ROLVEX_REFLECT(GesturePattern, void, id, name, points);
ROLVEX_REFLECT(GestureDrawing, Behaviour, patterns, minScore, minStrokeLength);

void GestureDrawing::Awake() {
    Reload();
}

void GestureDrawing::Reload() {
    // Without this, a second load would add each pattern again beside its old form.
    recognizer_.Clear();
    recognizer_.minScore = minScore;
    for (const GesturePattern& p : patterns) {
        if (!recognizer_.Add(p))
            Debug::LogError("Gesture pattern '" + p.name + "' (id " + std::to_string(p.id) +
                            ") on '" + gameObject()->name() +
                            "' has no length and can never be drawn; it is left out");
    }
}

void GestureDrawing::ClearLines() {
    lines_.clear();
    // Forgetting the pointer ends a stroke in progress, so later drags by that finger add nothing.
    pointerId_ = kNone;
}

void GestureDrawing::OnDisable() {
    // A hidden panel takes no half-drawn line with it into its next showing.
    if (drawing()) {
        lines_.pop_back();
        pointerId_ = kNone;
    }
}

void GestureDrawing::BeginStroke(const Vector2& at) {
    lines_.push_back({at});
}

void GestureDrawing::ContinueStroke(const Vector2& at) {
    if (!lines_.empty() && lines_.back().back() != at) lines_.back().push_back(at);
}

void GestureDrawing::EndStroke() {
    if (lines_.empty()) return;
    const std::vector<Vector2> stroke = lines_.back();
    // Written as a negated comparison so that a length that is not a number is dropped as well.
    if (!(GestureRecognizer::PathLength(stroke) >= minStrokeLength)) {
        lines_.pop_back();
        return;
    }
    const GestureResult result = recognizer_.Recognize(stroke);
    onRecognize.Invoke(result.matched() ? result : GestureResult::None());
}

void GestureDrawing::OnPointerDown(PointerEventData& e) {
    if (drawing()) return;
    pointerId_ = e.pointerId;
    BeginStroke(e.position);
}

void GestureDrawing::OnInitializePotentialDrag(PointerEventData& e) {
    e.useDragThreshold = false;
}

void GestureDrawing::OnDrag(PointerEventData& e) {
    if (e.pointerId == pointerId_) ContinueStroke(e.position);
}

void GestureDrawing::OnPointerUp(PointerEventData& e) {
    if (e.pointerId != pointerId_) return;
    ContinueStroke(e.position);
    // Released before EndStroke, so a listener that hides the panel does not make OnDisable
    // discard the finished line.
    pointerId_ = kNone;
    EndStroke();
}

}  // namespace engine
