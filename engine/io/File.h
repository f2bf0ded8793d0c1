#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Whole-file reads and writes. Failures come back as false or an empty optional,
/// with the reason (naming the file) in `error` when one is given; nothing throws.
/// Every write is atomic: the data goes to a temporary file beside the target,
/// is flushed to disk and then renamed over it, so a crash leaves either the old
/// file or the new one, never half of one.
class File {
public:
    static bool Exists(const std::string& path);

    static std::optional<std::string> ReadAllText(const std::string& path,
                                                  std::string* error = nullptr);
    static std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path,
                                                            std::string* error = nullptr);

    /// Creates missing parent folders.
    static bool WriteAllText(const std::string& path, std::string_view text,
                             std::string* error = nullptr);
    static bool WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes,
                              std::string* error = nullptr);

    /// A missing file is no error.
    static bool Delete(const std::string& path, std::string* error = nullptr);
    /// Renames a file; fails when `to` exists unless `overwrite`.
    static bool Move(const std::string& from, const std::string& to, bool overwrite = false,
                     std::string* error = nullptr);
    static bool Copy(const std::string& from, const std::string& to, bool overwrite = false,
                     std::string* error = nullptr);
};

}  // namespace engine
