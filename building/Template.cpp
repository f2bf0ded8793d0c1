/*
 * Registers Template with the engine's reflection, listing templateName as its reflected field.
 */
#include "building/Template.h"

#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(Template, Behaviour, templateName);
