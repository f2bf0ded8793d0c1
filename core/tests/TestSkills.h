#pragma once

// The three skills of core/tests/SkillResources on a player, their casts paid from
// its health, mana and level.

#include "core/Health.h"
#include "core/Level.h"
#include "core/Mana.h"
#include "core/PlayerSkills.h"
#include "core/ScriptableSkill.h"
#include "engine/scene/GameObject.h"

inline PlayerSkills* AddTestSkills(engine::GameObject* player, Health* health, Mana* mana,
                                   Level* level) {
    auto* skills = player->AddComponent<PlayerSkills>();
    skills->health = health;
    skills->mana = mana;
    skills->level = level;
    for (const char* name : {"Meditate", "StoneSkin", "Quickcast"})
        skills->skills.emplace_back(ScriptableSkill::Get(name));
    return skills;
}
