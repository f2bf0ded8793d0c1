#pragma once

#include <cstdint>

// Values defined per level: base + bonus per level × (level − 1).

struct LevelBasedInt {
    int baseValue = 0;
    int bonusPerLevel = 0;
    int Get(int level) const { return baseValue + bonusPerLevel * (level - 1); }
};

struct LevelBasedLong {
    int64_t baseValue = 0;
    int64_t bonusPerLevel = 0;
    int64_t Get(int level) const { return baseValue + bonusPerLevel * (level - 1); }
};

struct LevelBasedFloat {
    float baseValue = 0;
    float bonusPerLevel = 0;
    /// Single precision throughout.
    float Get(int level) const { return baseValue + bonusPerLevel * static_cast<float>(level - 1); }
};
