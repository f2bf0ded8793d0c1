#pragma once

#include <vector>

#include "engine/kits/gestures/GestureRecognizer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Event.h"
#include "engine/ui/EventSystemHandlers.h"

namespace engine {

/// A drawing panel: a finger (or the mouse) pressed on its element draws a line, and
/// when it lifts the line is matched against `patterns` and the result, a match or
/// GestureResult::None(), goes to `onRecognize`. The lines stay until ClearLines.
/// One finger draws at a time; a line shorter than minStrokeLength (a tap) is dropped
/// without a report.
class GestureDrawing : public Behaviour,
                       public IPointerDownHandler,
                       public IDragHandler,
                       public IPointerUpHandler,
                       public IInitializePotentialDragHandler {
public:
    /// The library; read when the panel wakes and by Reload.
    std::vector<GesturePattern> patterns;
    /// 0..1: the lowest score that counts as a match.
    float minScore = 0.85f;
    /// Screen pixels of path below which a line is taken for a tap.
    float minStrokeLength = 20;

    /// Raised once per finished line, on the main thread.
    Event<const GestureResult&> onRecognize;

    /// The lines drawn since the last clearing, in screen pixels; the last may be in
    /// progress.
    const std::vector<std::vector<Vector2>>& lines() const { return lines_; }
    void ClearLines();
    /// Takes `patterns` and `minScore` afresh (after a change made in play).
    void Reload();

    // Stroke input, also for a front end or a test that feeds points itself.
    void BeginStroke(const Vector2& screenPosition);
    void ContinueStroke(const Vector2& screenPosition);
    void EndStroke();
    bool drawing() const { return pointerId_ != kNone; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    /// Lines follow the finger from the first pixel, without a drag threshold.
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    static constexpr int kNone = -1000;
    GestureRecognizer recognizer_;
    std::vector<std::vector<Vector2>> lines_;
    int pointerId_ = kNone;
};

}  // namespace engine
