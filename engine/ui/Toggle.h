#pragma once

#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class ToggleGroup;

/// An on/off switch; a click flips it. In a group, turning one on turns the others
/// off, and the last one on stays on unless the group allows switching all off.
class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    /// The check mark; shown while on (the front end reads isOn).
    Ref<Graphic> graphic;
    ToggleEvent onValueChanged;

    bool isOn() const { return isOn_; }
    /// Runs onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    Ref<ToggleGroup> group() const { return group_; }
    /// Moves the toggle into a group (null: none); turning on follows the group's rule.
    void SetGroup(const Ref<ToggleGroup>& group);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void InternalToggle();

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

/// Keeps at most one of its toggles on.
class ToggleGroup : public Behaviour {
public:
    /// All toggles may be off; otherwise the last one on cannot be switched off.
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    /// Toggles of the group that are on and enabled.
    std::vector<Toggle*> ActiveToggles() const;
    /// Turns the others off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    void SetAllTogglesOff(bool sendCallback = true);

private:
    friend class Toggle;
    void Register(Toggle* t);
    void Unregister(Toggle* t);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
