#include "core/Skills.h"

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(Skills, Behaviour, attacked);
