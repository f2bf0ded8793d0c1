#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace engine {

class EventSystem;
class Graphic;

/// One hit of a pointer ray on the user interface.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    /// Always 0 for screen-space elements; hits are ordered by drawing order instead.
    float distance = 0;
    /// Drawing position inside its canvas: later (higher) draws on top.
    int depth = 0;
    /// The render order of the hit's canvas.
    int sortingOrder = 0;
    /// Place in the hit list, 0 = topmost.
    int index = 0;
    Vector2 screenPosition;
    Vector3 worldPosition;

    bool isValid() const { return gameObject != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

/// What every event carries.
class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem_(system) {}
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem() const { return eventSystem_; }
    GameObject* selectedObject() const;
    /// Marks the event as handled; handlers further on may look at used().
    void Use() { used_ = true; }
    bool used() const { return used_; }
    void Reset() { used_ = false; }

private:
    EventSystem* eventSystem_;
    bool used_ = false;
};

/// The state of one pointer (a mouse button or a finger) as its events see it.
/// Positions are screen pixels, origin bottom-left.
class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };
    enum class FramePressState { Pressed, Released, PressedAndReleased, NotChanged };

    using BaseEventData::BaseEventData;

    /// -1, -2, -3 for the left, right and middle mouse buttons; the finger id for touches.
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position;
    /// Movement since the previous event of this pointer.
    Vector2 delta;
    Vector2 pressPosition;
    /// Seconds of real time at the last click.
    double clickTime = 0;
    /// Quick clicks on the same object count up; 1 for a single click.
    int clickCount = 0;
    Vector2 scrollDelta;
    /// A press may become a click until the pointer starts dragging something else.
    bool eligibleForClick = false;
    /// The drag threshold applies (a scroll view may switch it off).
    bool useDragThreshold = true;
    bool dragging = false;

    /// The object under the pointer that received enter (the hit object, not its handler).
    Ref<GameObject> pointerEnter;
    /// The object that received pointer down (the handler up the parents of the hit).
    Ref<GameObject> pointerPress;
    /// The hit object at press time, whether or not it handled the press.
    Ref<GameObject> rawPointerPress;
    /// The object being dragged (the drag handler found at press time).
    Ref<GameObject> pointerDrag;
    Ref<GameObject> lastPress;
    /// Every object along the parents of pointerEnter that received enter.
    std::vector<Ref<GameObject>> hovered;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
    bool IsScrolling() const { return scrollDelta.sqrMagnitude() > 0; }
    /// The object this frame's ray hit first.
    Ref<GameObject> pointerCurrentObject() const { return pointerCurrentRaycast.gameObject; }
};

}  // namespace engine
