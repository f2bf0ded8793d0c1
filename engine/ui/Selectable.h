#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/EventSystemHandlers.h"

namespace engine {

class Graphic;
class RectTransform;

/// Tints for the states of a selectable; the front end multiplies the target
/// graphic's colour by the one of the current state.
struct ColorBlock {
    Color normalColor = Color::white;
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1;
    /// Seconds.
    float fadeDuration = 0.1f;
};

/// Base of the widgets the pointer can work: it can be made non-interactable,
/// tracks hover, press and selection, and is listed in allSelectablesArray while
/// enabled.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    /// Pointer presses, clicks and drags do nothing while false.
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    /// The graphic that shows the state; taken from the object at creation when unset.
    Ref<Graphic> targetGraphic;

    /// Enabled selectables of active objects, in the order they were enabled.
    static std::vector<Selectable*> allSelectablesArray();
    static int allSelectableCount();

    RectTransform* rectTransform() const;
    /// interactable, enabled on an active object, and allowed by the canvas groups above.
    virtual bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    /// The tint of the current state.
    Color stateColor() const;
    /// Makes this the event system's selected object.
    virtual void Select();

    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    // Subclasses that override these call them too: they keep the RectTransform, the
    // list of selectables and the selection right.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

}  // namespace engine
