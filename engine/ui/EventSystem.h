#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

/// Turns pointer input into user-interface events and keeps the current selection.
///
/// Each frame (the UI-events phase) the selected object gets its update event, then
/// either every touch is processed (when there are touches) or the mouse's three
/// buttons. Per pointer: enter/exit along the parents of the hit object, press
/// (down to the nearest handler up the parents), drag once the pointer has moved
/// pixelDragThreshold pixels from the press, and on release up, then click (released
/// on the object that took the press) or drop (on the nearest drop handler under the
/// pointer), then end drag, so a drop always reaches its target before the source
/// hears the drag end.
class EventSystem : public Behaviour {
public:
    /// The first enabled event system; null when there is none.
    static EventSystem* current();

    /// Pixels the pointer must move from its press before a drag starts.
    int pixelDragThreshold = 10;
    /// Seconds of real time within which a second click on the same object counts up.
    float multiClickTime = 0.3f;
    /// Selected at the first frame.
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    /// Deselects the old object and selects the new one (null clears). Refused, with
    /// an error logged, when called from inside a select or deselect callback.
    void SetSelectedGameObject(GameObject* go);
    void SetSelectedGameObject(GameObject* go, BaseEventData& eventData);
    bool alreadySelecting() const { return selecting_; }

    /// The mouse's last ray hit a user-interface element.
    bool IsPointerOverGameObject() const;
    /// The same for a pointer id: a finger id, or -1/-2/-3 for the mouse buttons.
    /// Stays true through the frame in which a finger lifts.
    bool IsPointerOverGameObject(int pointerId) const;

    /// The user-interface hits under the event's position, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    /// This frame's state of a pointer; null when it is not known.
    const PointerEventData* GetPointerData(int pointerId) const;

    /// One frame of event processing; the UI-events phase calls it.
    void Process();
    /// A whole click at the screen point now, by a pointer of its own (neither the
    /// mouse nor a finger): enter, down, up, click, exit, on what a real click there
    /// would reach. Returns the object hit, or null.
    GameObject* SimulateClick(const Vector2& screenPoint);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct PointerState {
        std::unique_ptr<PointerEventData> data;
        bool overUI = false;
        bool lifted = false;  // the finger ended; dropped at the next frame
    };

    PointerEventData& Pointer(int id, bool& created);
    void ProcessMouse();
    void ProcessTouches();
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    void ProcessRelease(PointerEventData& data, bool touch);
    /// A finger gone without its end: released and out of everything it was over.
    void LiftFinger(PointerState& state);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void HandleExitAndEnter(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* currentOver, BaseEventData& data);
    void ReleaseAllPointers();

    std::map<int, PointerState> pointers_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
};

}  // namespace engine
