#pragma once

#include <vector>

#include "core/BonusCache.h"
#include "core/BonusInterfaces.h"
#include "core/Energy.h"
#include "player/MoveState.h"

class PlayerMovement;

/// The endurance change per tick while the player moves in one state.
struct DrainState {
    MoveState state = MoveState::IDLE;
    int drain = 0;
};

/// Stamina: spent by attacks, jumps and dodges, drained while running, stunned or
/// airborne, recovered otherwise.
class Endurance : public Energy {
public:
    /// The player's movement; unset: always recovering.
    engine::Ref<PlayerMovement> movement;
    int _recoveryPerTick = 1;
    int baseEndurance = 10;
    /// The first entry whose state matches the movement's replaces the recovery.
    std::vector<DrainState> drainStates{
        {MoveState::RUNNING, -1}, {MoveState::STUNNED, -1}, {MoveState::AIRBORNE, -1}};

    int max() const override;
    int recoveryPerTick() const override;

private:
    mutable BonusCache<IEnduranceBonus> bonuses_;
};
