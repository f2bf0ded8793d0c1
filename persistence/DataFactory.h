#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

/// The store behind the world-state save: text keys and values for the current world,
/// kept in one scrambled file per world in the saves folder. Everything is
/// process-wide. The store and the files are shared by the save thread and the main
/// thread: every operation here takes `Lock()`, and whoever needs several of them to
/// go together (fill the store, then write it) holds it across them.
class DataFactory {
public:
    /// Name of the current world as the menus set it; empty means "DefaultWorld". Read
    /// and written on the main thread only.
    static inline std::string world_id;
    static inline const std::string FileExtension = "vaultiq";
    /// World name, ".", extension.
    static inline const std::string FileName = "{0}.{1}";
    /// Set after every file write.
    static inline std::atomic<bool> Loaded = false;
    /// Base folder of the saves folder: the persistent data folder unless Init says
    /// otherwise.
    static inline std::string DataPath;
    static inline std::string SavesFolder;
    /// `DataPath`/`SavesFolder`.
    static inline std::string SavesDirectory;
    /// The store of the current world, sorted by key. Hold `Lock()` to touch it.
    static inline std::map<std::string, std::string> Data;

    /// What a load found.
    enum class LoadResult {
        Missing,     // no file: the store is empty, which is no error
        Read,        // the store holds the file
        Unreadable,  // the file could not be read or decoded: the store is empty, the
                     // file has been copied aside
    };

    /// "DefaultWorld" while `world_id` is empty.
    static std::string WorldID();
    static void SetWorldID(std::string world) { world_id = std::move(world); }

    /// Guards the store and the world files.
    static std::unique_lock<std::recursive_mutex> Lock();

    /// SetSavesDirectory, then creates the folder; a failure only shows later, when a
    /// file is written.
    static void Init(const std::string& dataPath, const std::string& savesFolder);
    /// An empty `dataPath` means the persistent data folder, an empty `savesFolder`
    /// "Saves".
    static void SetSavesDirectory(const std::string& dataPath, const std::string& savesFolder);
    /// The world's file in the saves folder; empty when the name is not a plain file
    /// name (the player types world names, and none may point outside the folder).
    static std::string GetFilePath(const std::string& world);
    /// `DataPath`/`folder`/`fileName`; empty when either would leave `DataPath`.
    static std::string GetFilePath(const std::string& fileName, const std::string& folder);
    /// Worlds shipped with the game are read from the application data folder's saves
    /// folder when the persistent one has no file of that name; empty when neither has.
    static std::string FindWorldFile(const std::string& world);
    static bool HasSaves(const std::string& world);

    /// Writes the store to the current world's file and empties it. False (logged)
    /// when the file could not be written; the store then keeps its keys, and the old
    /// file stays as it was.
    static bool SaveData();
    /// The same into a given file: the save thread writes the world that was current
    /// when its snapshot was taken.
    static bool SaveData(const std::string& path);
    /// Replaces the store with the current world's file. `onDone` is told whether a
    /// file was read.
    static LoadResult LoadData(const std::function<void(bool)>& onDone = {});
    static void Clear();
    /// Empties the store, deletes the current world's file and makes the default world
    /// current; `onDone` says whether that worked.
    static void Delete(const std::function<void(bool)>& onDone = {});
    /// Moves the current world's file to `newWorld` and makes that the current world.
    /// With no file to move the store is written under the new name instead. On a
    /// failure (logged; the new name is taken or not allowed) nothing changes.
    static void Rename(const std::string& newWorld, const std::function<void(bool)>& onDone = {});
    /// World name (the file name up to its first ".") to the file's path, for every
    /// file in the saves folder; "*.meta" files are left out. Worlds shipped in the
    /// application data folder are listed too, unless a saved one has their name.
    static std::map<std::string, std::string> GetSaves();

    static bool HasKay(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void SetString(const std::string& key, std::string value);
    static std::string GetString(const std::string& key, const std::string& alt = "");

    // Typed values, each kept as its text form; a Get falls back to `alt` when the key
    // is absent or its text doesn't read (logged).
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int alt = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float alt = 0);
    static void SetBool(const std::string& key, bool value);
    static bool GetBool(const std::string& key, bool alt = false);
    /// "x|y|z".
    static void SetVector3(const std::string& key, const engine::Vector3& value);
    static engine::Vector3 GetVector3(const std::string& key, const engine::Vector3& alt = {});
    /// "x|y".
    static void SetVector2(const std::string& key, const engine::Vector2& value);
    static engine::Vector2 GetVector2(const std::string& key, const engine::Vector2& alt = {});

    /// "(x, y, z)", each with up to 7 significant digits: the world-state records'
    /// vectors.
    static std::string StringVector3(const engine::Vector3& v);
    /// "(x, y)" the same way.
    static std::string StringVector2(const engine::Vector2& v);

    /// Key, "¡", value, "¿" per pair; "¡" and "¿" inside keys and values become "!" and
    /// "?".
    static std::string ComposeData(const std::map<std::string, std::string>& store);
    static std::map<std::string, std::string> ParseData(std::string_view text);
    /// The file's scrambled form (see DataFactoryScramble.cpp).
    static std::string Encrypt(std::string_view text);
    /// None when the text is not something Encrypt wrote.
    static std::optional<std::string> Decrypt(std::string_view text);
    /// Text is kept as UTF-8 bytes throughout; these only change the container.
    static std::vector<uint8_t> StringToBytes(std::string_view text);
    static std::string BytesToString(const std::vector<uint8_t>& bytes);

    /// Atomic whole-file write (temporary file, flush, rename); false, logged as
    /// "Save file error: " and the reason, on failure.
    static bool SaveFile(const std::string& path, std::string_view text);
    /// The file's text; `alt` when there is no such file; none when it can't be read.
    static std::optional<std::string> LoadFile(const std::string& path, const std::string& alt);

    /// The world-name rule: a plain file name, no folders, nothing outside the folder.
    static bool IsAllowedWorldName(std::string_view world, std::string* why = nullptr);

    /// Back to start-up values (tests, through the runtime's reset).
    static void Reset();
};
