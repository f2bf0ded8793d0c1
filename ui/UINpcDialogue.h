#pragma once

#include "engine/scene/Behaviour.h"

class NpcTrading;
class ScriptableDialogue;
namespace engine {
class Text;
}

/// The dialogue window: a non-player character's text and one button per answer.
/// It closes by itself when the player dies or walks out of talking distance.
class UINpcDialogue : public engine::Behaviour {
public:
    /// Metres: a dialogue opens from closer than this and closes once the player is
    /// farther away, one distance for both so that it never closes as it opens.
    static constexpr float talkDistance = 7;

    /// Set when the window is made.
    static inline engine::Ref<UINpcDialogue> singleton;

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> welcomeText;
    /// Holds one answer button per choice; copies of `buttonPrefab` (a Button with a
    /// Text among its children).
    engine::Ref<engine::Transform> choices;
    engine::Ref<engine::GameObject> buttonPrefab;
    bool open = false;

    /// The trade data of the character talked to, or none.
    engine::Ref<NpcTrading> nT;
    /// The character's first dialogue; quest dialogues go back to it.
    engine::Ref<ScriptableDialogue> sD;
    engine::Ref<engine::Transform> npcLoc;

    /// Opens the window on `dialogue` for a living local player; nothing when dead.
    /// The dialogue must outlive the buttons it fills (quest dialogues are kept
    /// alive by their own buttons' actions).
    void Show(ScriptableDialogue& dialogue, engine::GameObject* player);
    /// Show for the held first dialogue and the local player.
    void Show1();
    /// Closes the window and ends the dialogue camera.
    void Hide();

protected:
    void Awake() override;
    void Update() override;
    void DeclareMessages(engine::MessageTable& t) const override;
};
