/*
 * Hands the scene's settings to the static Vaultiq before each restore; clearWI passes none, so it
 * works on the patterns Vaultiq already holds.
 */
#include "persistence/SaveLoad.h"

#include "engine/scene/Reflect.h"
#include "persistence/Vaultiq.h"

using namespace engine;

ROLVEX_REFLECT(SaveLoad, Behaviour, Patterns, AllowedComponents);

void SaveLoad::LoadThem() {
    Vaultiq::SetPatterns(Patterns);
    Vaultiq::SetAllowedComponents(AllowedComponents);
    Vaultiq::Load();
}

void SaveLoad::clearWI() {
    Vaultiq::deletethem();
}

void SaveLoad::DeclareMessages(MessageTable& t) const {
    t.On("LoadThem", &SaveLoad::LoadThem);
    t.On("clearWI", &SaveLoad::clearWI);
}
