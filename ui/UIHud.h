#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/ui/GUIStyle.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine
class PlayerMovement;

/// The heads-up display on the object tagged "HUD": the player's bars and buttons,
/// and the panel of the creature the player has selected.
class UIHud : public engine::Behaviour {
public:
    /// The player's movement; taken from the local player when first needed.
    engine::Ref<PlayerMovement> _pM;
    /// The creature info panel was opened by its button.
    bool openedStats = false;
    /// True while the display's minimap is shown; the world's pick-up buttons only
    /// show then.
    bool isOpen = false;
    /// The immediate-mode skin; pick-up buttons use its button style.
    engine::GUISkin guiStyle = engine::GUISkin::Default();
    engine::Ref<engine::GameObject> HPPanel1;
    engine::Ref<engine::GameObject> HPPanelInfo1;
    /// The jump button was pressed; the movement clears it whenever it looks.
    bool jump = false;
    /// Walks forward without the joystick until the joystick is touched.
    bool autoRun = false;
    /// True for the half second from the start of a dodge roll.
    bool dodging = false;
    engine::Ref<engine::Text> HPPanelText1;
    engine::Ref<engine::Slider> slider;
    /// The enemy-details panel's label; a creature writes its statistics here when
    /// selected.
    engine::Ref<engine::Text> HPPanelInfoText1;
    /// The anvil crafting window's object (it carries recipeD1); anvils open it.
    engine::Ref<engine::GameObject> craftingWindow;

    /// The creature target panel and its info panel, published at start.
    static inline engine::Ref<engine::GameObject> HPPanel;
    static inline engine::Ref<engine::GameObject> HPPanelInfo;
    /// The enemy panel's label and health bar; the targeted creature fills them.
    static inline engine::Ref<engine::Text> HPPanelText;
    static inline engine::Ref<engine::Slider> sliderS;
    /// The anvil craft countdown: seconds left, and the craft's full duration. One
    /// craft counts down at a time, whichever anvil started it.
    static inline float timer = 0;
    static inline float Maxtimer = 0;

    /// The display on the object tagged "HUD"; null when there is none.
    static UIHud* Find();

    /// Drops the player's target; closes the info panel when it was open.
    void removeTarget();
    /// The info panel's button: shows the panel exactly when it is now open.
    void OpenEnemyStats();
    /// The attack button: the local player attacks while its endurance is above 2.
    void Attacker();

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    PlayerMovement* movement();
};
