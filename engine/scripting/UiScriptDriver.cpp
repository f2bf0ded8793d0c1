/*
 * Acts on the user interface for a script in two ways. Press and Type work at once on the element
 * a path names, through the event system or the input field. DragPathToPath queues pointer states
 * instead, which a hook in the input phase plays one per frame into the input feed, so a drag
 * needs frames to run before it has an effect. The queue is shared by the process, and a runtime
 * reset empties it.
 */
#include "engine/scripting/UiScriptDriver.h"

#include <deque>
#include <memory>

#include "engine/base/Debug.h"
#include "engine/input/InputFeed.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRaycast.h"

namespace engine {

namespace {

struct DragStep {
    enum class Kind { Down, Move, Up } kind;
    Vector2 position;
};

std::deque<DragStep>& Queue() {
    static std::deque<DragStep> steps;
    return steps;
}

void PlayNext() {
    auto& q = Queue();
    if (q.empty()) return;
    const DragStep step = q.front();
    q.pop_front();
    // The position goes first, so a press or release happens at the step's own point and not at
    // the previous one.
    InputFeed::SetMousePosition(step.position);
    if (step.kind == DragStep::Kind::Down) InputFeed::PressMouseButton(0);
    if (step.kind == DragStep::Kind::Up) InputFeed::ReleaseMouseButton(0);
}

// A hit on a child, such as the label in a button, or on a parent counts as the element itself.
bool Related(const Transform* a, const Transform* b) {
    return a == b || a->IsChildOf(b) || b->IsChildOf(a);
}

}  // namespace

void UiScriptDriver::Install() {
    // The static runs the lambda once per process. A second hook would take another step from the
    // queue each frame and play a drag at double speed.
    static const bool hooked = [] {
        Runtime::Get().AddHook(FramePhase::Input, PlayNext);
        return true;
    }();
    (void)hooked;
    if (!ScriptRunner::uiDriver()) ScriptRunner::SetUiDriver(std::make_shared<UiScriptDriver>());
}

int UiScriptDriver::pendingSteps() {
    return static_cast<int>(Queue().size());
}

bool UiScriptDriver::FindElementCentre(std::string_view path, Vector2& centre, std::string& error) {
    GameObject* go = GameObject::Find(path);
    if (!go) {
        error = "no active object at path '" + std::string(path) + "'";
        return false;
    }
    auto rt = dynamic_cast<RectTransform*>(go->transform());
    if (!rt) {
        error = "'" + std::string(path) + "' is not a user-interface element";
        return false;
    }
    Canvas* canvas = Canvas::OutermostAbove(rt);
    if (!canvas || canvas->renderMode == RenderMode::WorldSpace) {
        error = "'" + std::string(path) + "' is not on a screen-space canvas";
        return false;
    }
    // Brings the layout up to date first; an element created or moved this frame could otherwise
    // give old corners.
    Canvas::ForceUpdateCanvases();
    const auto corners = rt->GetWorldCorners();
    // Corners 0 and 2 are opposite: (100, 50) and (300, 90) give (200, 70).
    centre = Vector2((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
    return true;
}

bool UiScriptDriver::Press(const std::string& path, std::string& error) {
    Vector2 centre;
    if (!FindElementCentre(path, centre, error)) return false;
    EventSystem* es = EventSystem::current();
    if (!es) {
        error = "there is no event system to press '" + path + "' with";
        return false;
    }
    GameObject* go = GameObject::Find(path);
    if (auto s = go->GetComponent<Selectable>(); s && !s->IsInteractable()) {
        error = "'" + path + "' is not interactable";
        return false;
    }
    const RaycastResult top = UIRaycast::RaycastTop(centre);
    if (!top.isValid()) {
        error = "nothing at the centre of '" + path + "' takes the pointer";
        return false;
    }
    // A covered element is no failure: the click goes to whatever is on top and Press still
    // returns true.
    if (!Related(top.gameObject->transform(), go->transform())) {
        Debug::LogWarning("UI script: '" + path + "' is covered by '" + top.gameObject->name() +
                          "' at its centre; the press goes there");
    }
    es->SimulateClick(centre);
    return true;
}

bool UiScriptDriver::Type(const std::string& path, const std::string& text, std::string& error) {
    InputField* field = nullptr;
    if (path.empty()) {
        // With no break, the last focused field in the list wins.
        for (Selectable* s : Selectable::allSelectablesArray()) {
            if (auto f = dynamic_cast<InputField*>(s); f && f->isFocused()) field = f;
        }
        if (!field) {
            error = "no input field has the focus";
            return false;
        }
    } else {
        GameObject* go = GameObject::Find(path);
        if (!go) {
            error = "no active object at path '" + path + "'";
            return false;
        }
        field = go->GetComponent<InputField>();
        if (!field) {
            error = "'" + path + "' has no input field";
            return false;
        }
    }
    if (!field->IsInteractable() || field->readOnly) {
        error = "the input field '" + field->name() + "' takes no typing now";
        return false;
    }
    // The order matters: the field is focused first, selecting the old text makes the typing
    // replace it, and deactivating ends the edit.
    field->ActivateInputField();
    field->SelectAll();
    field->ProcessTyping(text);
    field->DeactivateInputField();
    return true;
}

bool UiScriptDriver::DragPathToPath(std::string_view from, std::string_view to, int steps,
                                    std::string& error) {
    Vector2 a;
    Vector2 b;
    // Both ends are found before anything is queued, so a bad path leaves no half drag. The points
    // are fixed now; an element that moves later is not followed.
    if (!FindElementCentre(from, a, error) || !FindElementCentre(to, b, error)) return false;
    Install();
    steps = Math::Max(1, steps);
    auto& q = Queue();
    q.push_back({DragStep::Kind::Down, a});
    // Counting from 1 avoids repeating the start: from x 0 to 100 in 4 steps the moves go to 25,
    // 50, 75 and 100, six frames with press and release.
    for (int i = 1; i <= steps; ++i)
        q.push_back({DragStep::Kind::Move, Vector2::Lerp(a, b, static_cast<float>(i) / steps)});
    q.push_back({DragStep::Kind::Up, b});
    return true;
}

namespace {
// Keeps a drag cut short by a reset from playing on into what follows.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("UiScriptDriver", [] { Queue().clear(); });
}  // namespace

}  // namespace engine
