#pragma once

#include "engine/scene/Event.h"

/// The building save file's state that the rest of the building system reads: whether
/// a load is recreating buildings, and the event raised once a load has finished.
class EdSavingManager {
public:
    /// True while a load instantiates buildings; no group builds combined meshes then.
    static bool IsLoading() { return isLoading; }
    static inline bool isLoading = false;

    /// Raised after a load that did not fail (the file was read, or there was none).
    static inline engine::Event<> OnLoadingProcessComplete;
};
