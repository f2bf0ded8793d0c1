#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Event.h"

namespace Edifex::Core::Saving {
class BaseEdSaveData;
}

/// The building save file: one file per scene holding every building group with its
/// buildings. Written whole and atomically on every save; read once per scene start.
/// Main thread only.
class EdSavingManager {
public:
    using BaseEdSaveData = Edifex::Core::Saving::BaseEdSaveData;
    using Records = std::vector<std::shared_ptr<BaseEdSaveData>>;

    static inline std::string fileFormat = "bin";

    /// True while a load instantiates buildings; no group builds combined meshes then.
    static bool IsLoading() { return isLoading; }
    static inline bool isLoading = false;

    /// Raised after a save that wrote the file.
    static inline engine::Event<> OnSavingProcessComplete;
    /// Raised after a load that did not fail (the file was read, or there was none).
    static inline engine::Event<> OnLoadingProcessComplete;

    /// The settings' EdSavingEnabled.
    static bool enabled();
    static void SetEnabled(bool value);

    /// folderPath() + "/" + fileName() + "." + fileFormat.
    static std::string dataPath();
    /// The persistent data folder, or the application's data folder when the settings
    /// say so.
    static std::string folderPath();
    /// The settings' base name, with " " and the active scene's name when each scene
    /// keeps its own file.
    static std::string fileName();
    /// Stores the base name into the settings.
    static void SetFileName(std::string value);

    /// Writes the file (when enabled). A failure is logged and leaves the previous file
    /// as it was; true when the file was written.
    static bool Save();
    /// Reads the file and rebuilds its groups (when enabled). A damaged file builds
    /// nothing and is moved aside beside itself (".corrupt"), never deleted. Afterwards
    /// new buildings are numbered above every number in the file. True when the file was
    /// loaded or there was none; false when saving is off or the file could not be loaded.
    static bool Load();
    /// Destroys (at the end of the frame) every scene object carrying a saved item; a
    /// save before then already leaves them out.
    static void DestoryDataOnCurrentScene();

    /// A record of every saved item on the active objects of the open scenes, in scene
    /// order, stably sorted by priority.
    static Records ReturnSaveData();
    /// ReturnSaveData() as the file's bytes.
    static std::vector<uint8_t> Serialize();
    /// The records of a file's bytes; nothing (with the reason in `error`) when they
    /// are not such a file.
    static std::optional<Records> DeserializeStream(std::span<const uint8_t> bytes,
                                                    std::string* error = nullptr);
    /// Reads records from bytes and loads each; false (logged) when they are damaged.
    static bool LoadExternalData(std::span<const uint8_t> bytes);

    /// Where a damaged file at `path` is moved: path + ".corrupt", or with ".1", ".2"
    /// and so on after it when that is taken.
    static std::string CorruptFilePath(const std::string& path);

    /// Clears the flags and events (the runtime's reset).
    static void Reset();

private:
    static void LoadRecords(const Records& records, bool asSaveFile);
};
