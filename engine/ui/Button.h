#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

/// A push button: a left click (or a submit) while interactable runs onClick.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    ButtonClickedEvent onClick;

    /// Runs onClick as a click would: only while active and interactable.
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
};

}  // namespace engine
