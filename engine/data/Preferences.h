#pragma once

#include <string>
#include <string_view>

namespace engine {

/// The preference store: string keys holding an int, a float or a text, kept in
/// one file ("Preferences.json" in the persistent data folder unless set otherwise)
/// that is read on first use and written atomically by Save (and by
/// Application::Quit). Each key remembers its kind across restarts: reading a key
/// as another kind than it was written gives the default. A file that can't be read
/// is reported in the log and set aside as "<file>.corrupt", and the store starts
/// empty; it never throws. Thread-safe.
class Preferences {
public:
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Writes the file now; false (logged) when it couldn't be written. Unchanged
    /// stores write nothing.
    static bool Save();

    /// Where the store lives; forgets what is in memory (unsaved changes are lost) and
    /// reads that file on next use. Empty: back to the default file.
    static void SetFilePath(std::string path);
    static std::string filePath();
    /// Forgets what is in memory and reads the file again on next use, as a new run would.
    static void Reload();
};

}  // namespace engine
