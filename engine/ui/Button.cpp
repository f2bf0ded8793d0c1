/*
 * Turns left clicks and submits into one guarded call: both go through Press, which drops them
 * while the button is not interactable.
 */
#include "engine/ui/Button.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"

namespace engine {

ROLVEX_REFLECT(Button, Selectable, onClick);

void Button::Press() {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
}

}  // namespace engine
