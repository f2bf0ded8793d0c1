#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Folders: create, delete, enumerate, move. Failures come back as false with the
/// reason in `error` when one is given; nothing throws.
class Directory {
public:
    static bool Exists(const std::string& path);
    /// Creates the folder and any missing parents; an existing folder is no error.
    static bool CreateDirectory(const std::string& path, std::string* error = nullptr);
    /// Fails on a folder that isn't empty unless `recursive`. A missing folder is no error.
    static bool Delete(const std::string& path, bool recursive = false,
                       std::string* error = nullptr);
    /// Fails when `to` exists.
    static bool Move(const std::string& from, const std::string& to, std::string* error = nullptr);

    /// Paths of the files in `path` whose names match `pattern` ('*' any run of
    /// characters, '?' one character), sorted by path; subfolders too when `recursive`.
    /// Empty when the folder doesn't exist.
    static std::vector<std::string> GetFiles(const std::string& path,
                                             std::string_view pattern = "*",
                                             bool recursive = false);
    /// Paths of the folders directly in `path` matching `pattern`, sorted.
    static std::vector<std::string> GetDirectories(const std::string& path,
                                                   std::string_view pattern = "*");

    /// Whether a file name matches a '*' and '?' pattern (case-sensitive).
    static bool MatchesPattern(std::string_view name, std::string_view pattern);
};

}  // namespace engine
