/*
 * Registers the dialogue definition base for reflection, with no fields listed.
 */
#include "core/ScriptableDialogue.h"

#include "engine/scene/Reflect.h"

using namespace engine;

ROLVEX_REFLECT(ScriptableDialogue, DataAsset);
