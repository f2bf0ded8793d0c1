#pragma once

#include <string>

#include "engine/data/DataAsset.h"

/// Folder of the building save file.
enum class SavingPathType { Persistent = 0, Data = 1 };
/// How the area of interest measures distance.
enum class EdAOIMethod { PerGroup = 0, PerBuilding = 1 };

/// The building system's switches. Read through instance() at the moment of use;
/// nothing caches a setting.
class EdSettings : public engine::DataAsset {
public:
    static constexpr const char* fileName = "EdifexSettings";

    /// The building save file is written and read.
    bool EdSavingEnabled = true;
    /// " " and the active scene's name follow the save file's base name.
    bool EdSavingUniqueSceneSave = true;
    SavingPathType EdSavingPathType = SavingPathType::Persistent;
    /// Base name of the save file.
    std::string EdSavingFileName = "EdifexData";
    /// Second half of the threading switch.
    bool EdThreadingEnabled = true;
    /// Groups combine their meshes.
    bool EdBatchingEnabled = true;
    /// Kept with the settings; nothing reads it.
    int EdBatchingLODLevels = 3;
    EdAOIMethod EdAOICalculationMethod = EdAOIMethod::PerGroup;

    /// The asset "EdifexSettings", or default settings kept in memory when it is missing.
    static EdSettings& instance();
    /// Forgets the loaded or made settings (tests and the runtime's reset).
    static void Reset();
};
