#pragma once

#include "engine/scene/Behaviour.h"

/// Close-combat moves of the player: a block on the secondary button that raises the
/// base defence to 80 and drains 2 endurance a second, and a dash on R, an impulse in
/// the direction the character is moving.
class canRoll : public engine::Behaviour {
public:
    /// The player animator's "DirX" and "DirZ" of this frame.
    float xHor = 0;
    float zHor = 0;
    /// The object tagged "Player", found at start.
    engine::Ref<engine::GameObject> Player;
    /// Endurance a dash costs, and needs.
    int enduranceRequirement = 4;
    /// Impulse of a dash, N·s.
    float slidingSpeed = 200;
    bool blocking = false;
    /// The player's endurance as read this frame.
    int endurance = 0;
    /// The base defence saved when the block began.
    int basedefense = 0;
    /// The one-second drain of a block is running.
    bool counting = false;

    /// The base defence while blocking.
    static constexpr int kBlockDefense = 80;

    /// The dash's end: after half a second the body is kinematic again and the dash
    /// parameters are off.
    engine::Coroutine Example();
    /// One second into a block, 2 endurance.
    engine::Coroutine oneSec();

protected:
    void Start() override;
    void Update() override;

private:
    void EndBlock();
    void Dash();
};
