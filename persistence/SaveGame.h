#pragma once

#include <map>
#include <string>

#include "engine/scene/Object.h"

class CustomCraftingStorage;
class Storage;

/// The character save. So far: the registries of the world's containers, which the
/// save writes and the load fills by key. They are static, shared by the whole run
/// and kept across scene loads; an entry whose container is gone reads as none.
class SaveGame {
public:
    /// Chests by key (their `ourName`).
    static inline std::map<std::string, engine::Ref<Storage>> storages;
    /// Furnace containers by key.
    static inline std::map<std::string, engine::Ref<CustomCraftingStorage>> furnaces;
};
