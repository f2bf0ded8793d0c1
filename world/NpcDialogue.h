#pragma once

#include "engine/scene/Behaviour.h"

class PlayerLook;
class ScriptableDialogue;

/// A non-player character's talk: a tap on it from within talking distance opens
/// its first dialogue, may frame it with the dialogue camera and turns it to the
/// player.
class NpcDialogue : public engine::Behaviour {
public:
    engine::Ref<ScriptableDialogue> dialogue;
    /// Turn to face the player when the dialogue opens.
    bool rotater = false;
    /// Where the camera goes while the dialogue is open (optional), and what it looks at.
    engine::Ref<engine::Transform> target2;
    engine::Ref<engine::Transform> target3;
    /// The player's look; found on first use.
    engine::Ref<PlayerLook> pL;
    bool isOver = false;

    /// The opening steps of a tap's release.
    void Open();

protected:
    void OnMouseEnter() override;
    void OnMouseExit() override;
    void OnMouseUp() override;
};
