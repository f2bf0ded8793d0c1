#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Path text helpers ('/' separated), and the guard for names that come from outside.
class Path {
public:
    /// Joins with one '/'; an absolute `b` replaces `a`.
    static std::string Combine(std::string_view a, std::string_view b);
    static std::string Combine(std::string_view a, std::string_view b, std::string_view c) {
        return Combine(Combine(a, b), c);
    }
    /// "a/b/c.txt" → "c.txt".
    static std::string GetFileName(std::string_view path);
    /// "a/b/c.txt" → "c".
    static std::string GetFileNameWithoutExtension(std::string_view path);
    /// "a/b/c.txt" → ".txt"; empty when there is none.
    static std::string GetExtension(std::string_view path);
    /// "a/b/c.txt" → "a/b"; empty for a bare name.
    static std::string GetDirectoryName(std::string_view path);
    /// `extension` with or without its dot; empty removes it.
    static std::string ChangeExtension(std::string_view path, std::string_view extension);

    /// True for a relative path that stays below the folder it is taken from: not
    /// empty, not absolute, no ".." part, no backslash, no NUL.
    static bool IsSafeRelative(std::string_view relative);
    /// `base`/`relative` when `relative` is safe; otherwise empty, with the reason in
    /// `error` when given.
    static std::optional<std::string> Under(std::string_view base, std::string_view relative,
                                            std::string* error = nullptr);
};

}  // namespace engine
