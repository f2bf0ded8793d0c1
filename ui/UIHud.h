#pragma once

#include "engine/scene/MonoBehaviour.h"

class PlayerMovement;

/// The heads-up display on the object tagged "HUD": the player's bars and buttons,
/// and the panel of the creature the player has selected.
class UIHud : public engine::MonoBehaviour {
public:
    /// The player's movement; taken from the local player when first needed.
    engine::Ref<PlayerMovement> _pM;
    /// The creature info panel was opened by its button.
    bool openedStats = false;
    engine::Ref<engine::GameObject> HPPanel1;
    engine::Ref<engine::GameObject> HPPanelInfo1;

    /// The creature target panel and its info panel, published at start.
    static inline engine::Ref<engine::GameObject> HPPanel;
    static inline engine::Ref<engine::GameObject> HPPanelInfo;

    /// Drops the player's target; closes the info panel when it was open.
    void removeTarget();
    /// The info panel's button: shows the panel exactly when it is now open.
    void OpenEnemyStats();

protected:
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    PlayerMovement* movement();
};
