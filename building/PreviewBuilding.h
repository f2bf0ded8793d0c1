#pragma once

#include "engine/scene/Behaviour.h"

/// Put on a socket's preview copy.
class PreviewBuilding : public engine::Behaviour {
public:
    /// The template the copy was made from.
    engine::Ref<engine::GameObject> previewPrefab;
};
