#pragma once

#include "engine/scene/Behaviour.h"

class Skills;

namespace engine {
class GestureDrawing;
struct GestureResult;
}  // namespace engine

/// Casts a skill drawn as a symbol on the drawing panel, whose object is this one's
/// parent: a pattern's id is the index of the skill to cast in the player's skill
/// list. Every report closes the panel; so does drawing nothing for 5 seconds after
/// the panel is first shown.
class ExampleGestureHandler : public engine::Behaviour {
public:
    /// The player's skills; taken from the player's object on first use when unset.
    engine::Ref<Skills> playaSKills;
    /// The drawing panel, set at start.
    engine::Ref<engine::GameObject> us;

    /// Seconds after the first showing before an untouched panel closes.
    static constexpr float kAutoClose = 5;

    /// The drawing kit's report on the same object.
    void OnRecognize(const engine::GestureResult& result);
    /// Clears the drawn lines and hides the panel.
    void closer2();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void closer(int Id);
    engine::Coroutine close();
    Skills* PlayerSkills();

    engine::Ref<engine::GestureDrawing> drawing_;
};
