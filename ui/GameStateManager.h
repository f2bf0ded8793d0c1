#pragma once

#include <cstdint>

#include "engine/scene/Behaviour.h"

/// The game's flow between start menu, character creation and world, and the
/// statistics counters that the rest of the game raises directly.
class GameStateManager : public engine::Behaviour {
public:
    static inline engine::Ref<GameStateManager> singleton;

    // The live counts; the save writes them to their preferences.
    static inline int32_t timesDiedS = 0;
    static inline int32_t enemiesDefeatedS = 0;
    static inline int32_t successfulDodgesS = 0;
    static inline int32_t containersBrokenS = 0;
    static inline int32_t spellsCastedS = 0;
    /// By amount gathered.
    static inline int32_t itemsHarvestedS = 0;
    static inline int32_t itemsCraftedS = 0;

    /// Sets the counters from their preferences ("timesDied", ..., 0 when absent).
    static void ReadStatistics();

protected:
    void Awake() override;
};
