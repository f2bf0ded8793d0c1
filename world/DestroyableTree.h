#pragma once

#include "engine/scene/Behaviour.h"

/// On a terrain tree's collider: which tree of its terrain it stands for.
class DestroyableTree : public engine::Behaviour {
public:
    /// Index in the terrain data's tree list.
    int terrainIndex = 0;

    /// Removes the tree from the terrain it stands on, and this collider. The tree
    /// list keeps its length, so the other markers' indexes stay valid.
    void Delete();

protected:
    void DeclareMessages(engine::MessageTable& t) const override;
};
