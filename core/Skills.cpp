#include "core/Skills.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Skills, Behaviour, attacked);
