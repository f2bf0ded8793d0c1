#pragma once

// Bonuses that components on a character add to its energies and combat values.
// The energies and Combat sum them over the components of their own object.

class IHealthBonus {
public:
    virtual ~IHealthBonus() = default;
    virtual int GetHealthBonus(int baseHealth) = 0;
    virtual int GetHealthRecoveryBonus() = 0;
};

class IManaBonus {
public:
    virtual ~IManaBonus() = default;
    virtual int GetManaBonus(int baseMana) = 0;
    virtual int GetManaRecoveryBonus() = 0;
};

/// Dexterity raises maximum endurance, hence the name of its one operation.
class IEnduranceBonus {
public:
    virtual ~IEnduranceBonus() = default;
    virtual int GetDexterityBonus(int baseEndurance) = 0;
};

class IBreathBonus {
public:
    virtual ~IBreathBonus() = default;
    virtual int GetBreathBonus(int baseBreath) = 0;
    virtual int GetBreathRecoveryBonus() = 0;
};

class ICombatBonus {
public:
    virtual ~ICombatBonus() = default;
    virtual int GetDamageBonus() = 0;
    virtual int GetDefenseBonus() = 0;
    virtual int GetMagicDamageBonus() = 0;
};
