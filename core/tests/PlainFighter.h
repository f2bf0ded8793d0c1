#pragma once

#include "core/Combat.h"

/// Sets every attribute of a fighter to 0, so that its rolled damage and defence are
/// exactly its level-based base values (0 until a test sets them). Call it after the
/// fighter's start: a creature draws its attributes again then.
inline void MakePlainFighter(Combat* c) {
    for (LevelBasedInt* v : {&c->baseStength, &c->baseIntelligence, &c->baseDexterity,
                             &c->baseDamage, &c->baseDefense})
        *v = {0, 0};
    for (float* v : {&c->baseStength1, &c->baseIntelligence1, &c->baseDexterity1, &c->baseDamage1,
                     &c->baseDefense1, &c->baseCourage1, &c->baseMagic1, &c->baseLoyalty1,
                     &c->baseFocus1, &c->baseCrafting1, &c->baseTaming1, &c->baseLuck1})
        *v = 0;
}
