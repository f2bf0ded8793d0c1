#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

/// A named, editor-made piece attached to a building part (BaseBuilding::AddTemplate).
class Template : public engine::Behaviour {
public:
    std::string templateName;
};
