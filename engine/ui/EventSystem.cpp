/*
 * Turns mouse and touch input into interface events and keeps the selected object. Each Process
 * call forgets lifted fingers, updates the selection's handler, then feeds either the touches or
 * the mouse through the same steps: raycast, press and release, hover, drag. What a pointer
 * pressed, drags and hovers is kept in its PointerEventData in pointers_ from frame to frame, so a
 * release can be judged against the press that began it. Handlers run in the middle of these steps
 * and may change the scene, which is why references are read again after them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <set>

#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/EventSystemHandlers.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/UIRaycast.h"
#include "engine/ui/UISystem.h"

namespace engine {

ROLVEX_REFLECT(EventSystem, Behaviour, pixelDragThreshold, multiClickTime, firstSelectedGameObject);

namespace {

// Enabled systems in the order they were enabled; current() takes the front one. The pointers are
// raw, so OnDisable has to take its own entry out.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

// Mouse button b uses id -1 - b, so mouse pointers are negative and a test for id >= 0 picks out
// the fingers.
constexpr int kMouseLeftId = -1;

// Finds the nearest object that is an ancestor of both, where an object counts as its own
// ancestor. Gives null if either is null or they share no root.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* ta = a->transform(); ta; ta = ta->parent()) {
        for (Transform* tb = b->transform(); tb; tb = tb->parent()) {
            if (ta == tb) return ta->gameObject();
        }
    }
    return nullptr;
}

}  // namespace

GameObject* BaseEventData::selectedObject() const {
    return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

EventSystem* EventSystem::current() {
    auto& systems = Systems();
    return systems.empty() ? nullptr : systems.front();
}

void EventSystem::Awake() {
    UISystem::Install();
}

void EventSystem::Start() {
    if (firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.get());
}

void EventSystem::OnEnable() {
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    // The release runs handlers, so it comes first, while this system is still in the list that
    // current() reads.
    ReleaseAllPointers();
    std::erase(Systems(), this);
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    BaseEventData data(this);
    SetSelectedGameObject(go, data);
}

void EventSystem::SetSelectedGameObject(GameObject* go, BaseEventData& eventData) {
    // A handler that selects something from inside OnSelect or OnDeselect lands here: the inner
    // request is logged and dropped, and the outer one carries on.
    if (selecting_) {
        Debug::LogError("Attempting to select " + (go ? go->name() : std::string("nothing")) +
                        " while already selecting an object.");
        return;
    }
    // Selecting the same object again sends no events.
    if (go == selected_.get()) return;
    selecting_ = true;
    if (GameObject* old = selected_.get()) {
        ExecuteEvents::Execute<IDeselectHandler>(
            old, [&](IDeselectHandler& h) { h.OnDeselect(eventData); });
    }
    // The change falls between the two events: OnDeselect runs while selected_ still holds the old
    // object, OnSelect when it holds the new one.
    selected_ = go;
    if (go) {
        ExecuteEvents::Execute<ISelectHandler>(go,
                                               [&](ISelectHandler& h) { h.OnSelect(eventData); });
    }
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
    return IsPointerOverGameObject(kMouseLeftId);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.overUI;
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& results) const {
    // Replaces whatever the caller's vector held.
    results = UIRaycast::RaycastAll(eventData.position);
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.data.get();
}

PointerEventData& EventSystem::Pointer(int id, bool& created) {
    auto& state = pointers_[id];
    // Tells the caller that this pointer has no earlier position, so its first delta must be zero
    // rather than the distance from a default point.
    created = !state.data;
    if (created) {
        state.data = std::make_unique<PointerEventData>(this);
        state.data->pointerId = id;
    }
    return *state.data;
}

void EventSystem::Process() {
    // Fingers that lifted last frame are forgotten now, so their "over" answers
    // lasted through the frame of the lift.
    std::erase_if(pointers_, [](const auto& p) { return p.second.lifted; });

    if (GameObject* sel = selected_.get()) {
        BaseEventData data(this);
        ExecuteEvents::Execute<IUpdateSelectedHandler>(
            sel, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
    }

    // Touches win: while there are any, the mouse is not processed.
    if (Input::touchCount() > 0) {
        ProcessTouches();
    } else {
        // Fingers that vanished without an end (input reset) still get their release.
        for (auto& [id, state] : pointers_) {
            if (id >= 0 && !state.lifted) LiftFinger(state);
        }
        if (Input::mousePresent()) ProcessMouse();
    }
}

GameObject* EventSystem::SimulateClick(const Vector2& screenPoint) {
    constexpr int kScriptPointerId = -100;
    bool created = false;
    PointerEventData& data = Pointer(kScriptPointerId, created);
    // Press and release happen within this one call, so hover has to be entered before and left
    // after by hand.
    data.Reset();
    data.button = PointerEventData::InputButton::Left;
    data.position = screenPoint;
    data.delta = Vector2::zero;
    data.pointerCurrentRaycast = UIRaycast::RaycastTop(screenPoint);
    // Held as a reference because the handlers below may destroy the object; the result is then
    // null.
    Ref<GameObject> hit = data.pointerCurrentRaycast.gameObject;
    HandleExitAndEnter(data, hit.get());
    ProcessPress(data, true, false);
    ProcessRelease(data, true);
    HandleExitAndEnter(data, nullptr);
    // Forgetting the pointer also forgets its last press, so clicks from separate calls don't add
    // up to a double click.
    pointers_.erase(kScriptPointerId);
    return hit.get();
}

void EventSystem::ProcessMouse() {
    const Vector3 mp = Input::mousePosition();
    const Vector2 position(mp.x, mp.y);
    // One raycast serves all three buttons, so they agree on what is under the pointer even if a
    // handler for the first one changes the scene.
    const RaycastResult hit = UIRaycast::RaycastTop(position);

    const PointerEventData::InputButton buttons[] = {PointerEventData::InputButton::Left,
                                                     PointerEventData::InputButton::Right,
                                                     PointerEventData::InputButton::Middle};
    for (auto button : buttons) {
        const int b = static_cast<int>(button);
        const int id = kMouseLeftId - b;
        bool created = false;
        PointerEventData& data = Pointer(id, created);
        data.Reset();
        data.button = button;
        // Must come before position is overwritten: moving from x 100 to 104 gives a delta of 4.
        data.delta = created ? Vector2::zero : position - data.position;
        data.position = position;
        // Only one of the three pointers carries the wheel, so a turn of it is sent once.
        data.scrollDelta = b == 0 ? Input::mouseScrollDelta() : Vector2::zero;
        data.pointerCurrentRaycast = hit;
        pointers_[id].overUI = hit.isValid();

        ProcessPress(data, Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b));
        if (b == 0) ProcessMove(data);
        ProcessDrag(data);

        if (b == 0 && data.IsScrolling()) {
            GameObject* target =
                ExecuteEvents::GetEventHandler<IScrollHandler>(hit.gameObject.get());
            ExecuteEvents::Execute<IScrollHandler>(target,
                                                   [&](IScrollHandler& h) { h.OnScroll(data); });
        }
    }
}

void EventSystem::ProcessTouches() {
    // Ids reported this frame. A finger known from before but missing here, say 1 when only 0 is
    // listed, gets its release in the loop at the end.
    std::set<int> seen;
    for (const Touch& touch : Input::touches()) {
        seen.insert(touch.fingerId);
        bool created = false;
        PointerEventData& data = Pointer(touch.fingerId, created);
        PointerState& state = pointers_[touch.fingerId];
        // An id that comes up again after its lift within the same list counts as down again.
        state.lifted = false;
        data.Reset();
        data.button = PointerEventData::InputButton::Left;
        data.delta = created ? Vector2::zero : touch.position - data.position;
        data.position = touch.position;
        data.scrollDelta = Vector2::zero;
        data.pointerCurrentRaycast = UIRaycast::RaycastTop(touch.position);
        state.overUI = data.pointerCurrentRaycast.isValid();

        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released =
            touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (pressed) {
            // A finger doesn't hover before it lands, so the enter events are sent here, ahead of
            // the press.
            HandleExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
        }
        ProcessPress(data, pressed, released);
        if (released) {
            HandleExitAndEnter(data, nullptr);
            // Marked, not erased: the next Process removes it. A lifting finger also skips
            // ProcessDrag, so its last movement sends no OnDrag, only the end of the drag.
            state.lifted = true;
        } else {
            ProcessMove(data);
            ProcessDrag(data);
        }
    }
    for (auto& [id, state] : pointers_) {
        if (id >= 0 && !seen.contains(id) && !state.lifted) LiftFinger(state);
    }
}

void EventSystem::LiftFinger(PointerState& state) {
    // There is no new touch to raycast, so the release works from the result stored when the
    // finger was last seen.
    ProcessRelease(*state.data, true);
    HandleExitAndEnter(*state.data, nullptr);
    state.overUI = false;
    state.lifted = true;
}

void EventSystem::ProcessPress(PointerEventData& data, bool pressed, bool released) {
    GameObject* currentOver = data.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        data.eligibleForClick = true;
        data.delta = Vector2::zero;
        data.dragging = false;
        data.useDragThreshold = true;
        data.pressPosition = data.position;
        data.pointerPressRaycast = data.pointerCurrentRaycast;
        // The old selection is cleared before OnPointerDown, so a handler that selects its own
        // object there is not undone.
        DeselectIfSelectionChanged(currentOver, data);

        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            currentOver, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        // With no handler for the press itself, the click handler stands in, so an object that
        // only handles clicks can still be clicked.
        if (!newPressed)
            newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOver);

        const double now = Time::realtimeSinceStartup;
        // Counted from the previous press, not the first of the series. With a multiClickTime of
        // 0.3, presses at 10.0, 10.2 and 10.4 on one object count 1, 2, 3; a next one at 10.8
        // starts again at 1.
        if (newPressed && newPressed == data.lastPress.get() &&
            now - data.clickTime < multiClickTime) {
            ++data.clickCount;
        } else {
            data.clickCount = 1;
        }
        data.clickTime = now;
        data.pointerPress = newPressed;
        data.rawPointerPress = currentOver;
        // The drag target is fixed at the press and stays the same wherever the pointer goes until
        // the release.
        data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOver);
        // useDragThreshold was set to true above, so a handler that turns it off here does so for
        // this press, and the drag then starts with the first movement.
        if (GameObject* drag = data.pointerDrag.get()) {
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                drag,
                [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
        }
    }
    // Also reached when a button went down and up within one frame, which gives a full press and
    // release.
    if (released) ProcessRelease(data, data.pointerId >= 0);
}

// Sends OnPointerUp, then either a click or a drop, then the end of a drag that had begun, and
// clears the press. The drop comes before OnEndDrag, so the dragged object's end handler runs
// after the target has had its turn.
void EventSystem::ProcessRelease(PointerEventData& data, bool touch) {
    GameObject* currentOver = data.pointerCurrentRaycast.gameObject.get();
    if (GameObject* press = data.pointerPress.get()) {
        ExecuteEvents::Execute<IPointerUpHandler>(
            press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    GameObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOver);
    // Read again, since OnPointerUp may have destroyed the object.
    GameObject* press = data.pointerPress.get();
    // A click needs the release to resolve to the very object that took the press, and a drag of
    // another object must not have cancelled it.
    if (press && press == upHandler && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(
            press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    } else if (data.pointerDrag && data.dragging) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOver,
                                                      [&](IDropHandler& h) { h.OnDrop(data); });
    }
    // Remembered for the click count of the next press; a release without a press leaves the
    // earlier one in place.
    if (press) data.lastPress = press;
    data.eligibleForClick = false;
    data.pointerPress.Reset();
    data.rawPointerPress.Reset();
    if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging) {
        ExecuteEvents::Execute<IEndDragHandler>(drag,
                                                [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    data.dragging = false;
    data.pointerDrag.Reset();
    // A lifted finger leaves everything it was over; the caller sends those exits.
    if (!touch && currentOver != data.pointerEnter.get()) {
        // Leaving everything first makes the objects under the release get fresh enter events,
        // even those that were hovered already.
        HandleExitAndEnter(data, nullptr);
        HandleExitAndEnter(data, currentOver);
    }
}

void EventSystem::ProcessMove(PointerEventData& data) {
    HandleExitAndEnter(data, data.pointerCurrentRaycast.gameObject.get());
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.get();
    if (!drag || !data.IsPointerMoving() || Cursor::lockState == CursorLockMode::Locked) return;
    if (!data.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Squared lengths avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64 =
        // 100, which just starts the drag.
        const bool far =
            (data.pressPosition - data.position).sqrMagnitude() >= threshold * threshold;
        if (!data.useDragThreshold || far) {
            ExecuteEvents::Execute<IBeginDragHandler>(
                drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    if (GameObject* press = data.pointerPress.get(); press && press != drag) {
        // Dragging something other than what took the press ends that press without
        // a click (a button inside a scroll view).
        ExecuteEvents::Execute<IPointerUpHandler>(
            press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress.Reset();
        data.rawPointerPress.Reset();
    }
    // Read again because the handlers above may have destroyed the dragged object.
    if (GameObject* d = data.pointerDrag.get()) {
        ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

// Moves a pointer's hover to a new object, or to nothing when newEnter is null, and keeps
// data.hovered as the list of objects that were sent an enter and are still owed an exit.
void EventSystem::HandleExitAndEnter(PointerEventData& data, GameObject* newEnter) {
    // Also taken when the object entered before no longer exists: its parents may still be listed
    // and must get their exits before the new chain is entered.
    if (!newEnter || !data.pointerEnter) {
        // Leave everything, innermost first: up from the old object, then anything
        // still listed (objects re-parented since).
        std::vector<Ref<GameObject>> hovered;
        for (Transform* t = data.pointerEnter ? data.pointerEnter->transform() : nullptr; t;
             t = t->parent()) {
            Ref<GameObject> go(t->gameObject());
            if (std::find(data.hovered.begin(), data.hovered.end(), go) != data.hovered.end()) {
                hovered.push_back(go);
            }
        }
        for (const auto& h : data.hovered) {
            if (std::find(hovered.begin(), hovered.end(), h) == hovered.end()) hovered.push_back(h);
        }
        for (const auto& h : hovered) {
            ExecuteEvents::Execute<IPointerExitHandler>(
                h.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        }
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter.Reset();
            return;
        }
    }
    if (data.pointerEnter.get() == newEnter) return;

    // Objects above both ends keep their hover. Going from C in B in A to D in A, the common root
    // is A: C and B get exits, D gets an enter, and A gets nothing.
    GameObject* commonRoot = FindCommonRoot(data.pointerEnter.get(), newEnter);
    if (GameObject* old = data.pointerEnter.get()) {
        // The chain is collected before any handler runs, so a handler that re-parents objects
        // can't alter the walk.
        std::vector<Ref<GameObject>> chain;
        for (Transform* t = old->transform(); t; t = t->parent()) {
            if (commonRoot && t == commonRoot->transform()) break;
            chain.emplace_back(t->gameObject());
        }
        for (const auto& go : chain) {
            ExecuteEvents::Execute<IPointerExitHandler>(
                go.get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
            std::erase(data.hovered, go);
        }
    }
    // Set after the exits and before the enters, so each kind of handler finds the matching object
    // in pointerEnter.
    data.pointerEnter = newEnter;
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = newEnter->transform(); t; t = t->parent()) {
        // If the new object is itself the common root, as when moving from a child onto its
        // parent, the chain stays empty and no enter is sent.
        if (commonRoot && t == commonRoot->transform()) break;
        chain.emplace_back(t->gameObject());
    }
    for (const auto& go : chain) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            go.get(), [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.push_back(go);
    }
}

void EventSystem::DeselectIfSelectionChanged(GameObject* currentOver, BaseEventData& data) {
    // A press that resolves to the object already selected keeps the selection. Any other press,
    // on empty space too, clears it; choosing a new object is not done here.
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOver);
    if (selectHandler != selected_.get()) SetSelectedGameObject(nullptr, data);
}

void EventSystem::ReleaseAllPointers() {
    for (auto& [id, state] : pointers_) {
        PointerEventData& data = *state.data;
        // Presses, drags and hovers are ended, but no click or drop is sent: the pointers are
        // being taken away, not released over something.
        data.pointerCurrentRaycast.Clear();
        if (GameObject* press = data.pointerPress.get()) {
            ExecuteEvents::Execute<IPointerUpHandler>(
                press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        }
        if (GameObject* drag = data.pointerDrag.get(); drag && data.dragging) {
            ExecuteEvents::Execute<IEndDragHandler>(drag,
                                                    [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        }
        HandleExitAndEnter(data, nullptr);
    }
    pointers_.clear();
}

}  // namespace engine
