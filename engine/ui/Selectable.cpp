/*
 * Keeps the hover, press and selection flags of a widget and derives its visible state from them
 * when asked. Pointer and selection callbacks just flip the flags; currentSelectionState ranks
 * them, and stateColor maps the result to a tint. Selection itself belongs to the event system:
 * Select and OnPointerDown request it there, and hasSelection_ turns true in OnSelect. Enabling
 * and disabling also maintain a shared registry from which the list of selectables is built.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/scene/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

ROLVEX_REFLECT(ColorBlock, void, normalColor, highlightedColor, pressedColor, selectedColor,
               disabledColor, colorMultiplier, fadeDuration);
static const bool selectableEnums = ReflectEnum<Selectable::Transition>(
    "Transition", {{"None", Selectable::Transition::None},
                   {"ColorTint", Selectable::Transition::ColorTint},
                   {"SpriteSwap", Selectable::Transition::SpriteSwap},
                   {"Animation", Selectable::Transition::Animation}});
ROLVEX_REFLECT(Selectable, Behaviour, interactable, transition, colors, targetGraphic);

namespace {

// A function-local static is built on first use, so it exists however early a widget is enabled.
std::vector<Ref<Selectable>>& Registry() {
    static std::vector<Ref<Selectable>> all;
    return all;
}

}  // namespace

std::vector<Selectable*> Selectable::allSelectablesArray() {
    std::vector<Selectable*> out;
    auto& all = Registry();
    // References whose object is gone are dropped first, so the result holds no null. The raw
    // pointers are a snapshot and do not keep the widgets alive.
    std::erase_if(all, [](const Ref<Selectable>& s) { return !s; });
    for (const auto& s : all)
        out.push_back(s.get());
    return out;
}

int Selectable::allSelectableCount() {
    return static_cast<int>(allSelectablesArray().size());
}

void Selectable::Awake() {
    UISystem::EnsureRectTransform(gameObject());
    UISystem::Install();
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    Registry().emplace_back(this);
}

void Selectable::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Selectable>& s) { return !s || s.get() == this; });
    pointerInside_ = false;
    pointerDown_ = false;
    // A hidden widget keeps no hold on the selection (a closed window's text field
    // must not keep swallowing keys).
    if (hasSelection_) {
        // Cleared before the event system is told, so code run by that change already sees this
        // widget as unselected. The alreadySelecting test avoids starting a second selection
        // change inside a running one.
        hasSelection_ = false;
        if (EventSystem* es = EventSystem::current();
            es && es->currentSelectedGameObject() == gameObject() && !es->alreadySelecting()) {
            es->SetSelectedGameObject(nullptr);
        }
    }
}

RectTransform* Selectable::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

// The order of the tests is the priority. A press counts while the pointer is still inside:
// dragged off, a selected widget shows Selected, and it returns to Pressed when the pointer comes
// back with the button held.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::stateColor() const {
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            return colors.normalColor;
        case SelectionState::Highlighted:
            return colors.highlightedColor;
        case SelectionState::Pressed:
            return colors.pressedColor;
        case SelectionState::Selected:
            return colors.selectedColor;
        case SelectionState::Disabled:
            return colors.disabledColor;
    }
    return colors.normalColor;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

// The press is recorded even when the widget is not interactable; currentSelectionState hides it
// behind Disabled until interaction is allowed.
void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable() && eventData.eventSystem()) {
        eventData.eventSystem()->SetSelectedGameObject(gameObject(), eventData);
    }
    pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
}

}  // namespace engine
