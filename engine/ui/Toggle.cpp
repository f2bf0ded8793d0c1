/*
 * Flips a switch on click or submit and keeps the members of a group exclusive. Value changes go
 * through Set, which consults the group, and the group in turn calls Set(false) on the other
 * members. An active toggle sits in its group's list until it is disabled or moved, so disabled
 * toggles take no part in the rule.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Writing isOn through reflection uses the silent setter, so it does not run onValueChanged.
static const auto toggleType = Reflect<Toggle>("Toggle")
                                   .Base<Selectable>()
                                   .Field("graphic", &Toggle::graphic)
                                   .Field("onValueChanged", &Toggle::onValueChanged)
                                   .Property("group", &Toggle::group, &Toggle::SetGroup)
                                   .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
ROLVEX_REFLECT(ToggleGroup, Behaviour, allowSwitchOff);

// ---- Toggle ------------------------------------------------------------------------

void Toggle::SetGroup(const Ref<ToggleGroup>& ref) {
    ToggleGroup* g = ref.get();
    // Leaves the old group before joining, so a toggle is never listed in two.
    if (ToggleGroup* old = group_.get()) old->Unregister(this);
    group_ = g;
    if (g && isActiveAndEnabled()) g->Register(this);
    // Register has to come first: unless the group allows all off, the others can go off only
    // while AnyTogglesOn finds this one in the list.
    if (g && isOn_ && isActiveAndEnabled()) g->NotifyToggleOn(this);
}

void Toggle::SetIsOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // isOn_ already holds the new value here. Turning off the last one on makes AnyTogglesOn
        // false, so it goes back on unless the group allows all off. When A turns on while B is
        // on, B's own Set(false) finds A on and B stays off.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::InternalToggle() {
    if (!IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->Register(this);
        // Another member may have been turned on while this one was out of the list, so the rule
        // is applied again.
        if (isOn_) g->NotifyToggleOn(this);
    }
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.get()) g->Unregister(this);
    Selectable::OnDisable();
}

// ---- ToggleGroup -------------------------------------------------------------------

void ToggleGroup::Register(Toggle* t) {
    for (const auto& r : toggles_) {
        if (r.get() == t) return;
    }
    toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Handles whose toggle no longer exists are dropped along the way.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : toggles_) {
        if (t && t->isOn() && t->isActiveAndEnabled()) out.push_back(t.get());
    }
    return out;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Walks a copy, because Set can run listeners that enable, disable or regroup toggles and so
    // change toggles_.
    const auto snapshot = toggles_;
    for (const auto& r : snapshot) {
        Toggle* t = r.get();
        if (t && t != toggle) t->Set(false, sendCallback);
    }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff;
    // With the flag raised, Set lets the last one go off too; the group's own setting returns
    // after the loop.
    allowSwitchOff = true;
    const auto snapshot = toggles_;
    for (const auto& r : snapshot) {
        if (Toggle* t = r.get()) t->Set(false, sendCallback);
    }
    allowSwitchOff = old;
}

}  // namespace engine
