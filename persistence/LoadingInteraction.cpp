/*
 * Connects Vaultiq::Load to Vaultiq::LoadingInRoutine: Load calls LoadPatterns, whose coroutine
 * does the restore before its one-frame wait.
 */
#include "persistence/LoadingInteraction.h"

#include "engine/scene/Reflect.h"
#include "persistence/Vaultiq.h"

using namespace engine;

ROLVEX_REFLECT(LoadingInteraction, Behaviour);

void LoadingInteraction::LoadPatterns() {
    StartCoroutine(LoadingRoutine());
}

Coroutine LoadingInteraction::LoadingRoutine() {
    Vaultiq::LoadingInRoutine();
    co_await NextFrame();
}
