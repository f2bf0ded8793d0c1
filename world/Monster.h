#pragma once

#include "engine/scene/MonoBehaviour.h"

/// A creature of the world; the player and creatures are the only fighters that take
/// status effects.
class Monster : public engine::MonoBehaviour {};
