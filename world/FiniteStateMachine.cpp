/*
 * Gives the base machine its start check; without a health component the state stays as it was
 * set.
 */
#include "world/FiniteStateMachine.h"

#include "core/Health.h"
#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(FiniteStateMachine, Behaviour, health, state, target);

void FiniteStateMachine::OnAggro(GameObject*) {}

void FiniteStateMachine::Start() {
    if (health && health->current() == 0) state = "DEAD";
}
