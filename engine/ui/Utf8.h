#pragma once

#include <string>
#include <string_view>

namespace engine {

/// UTF-8 helpers for typed text. Decode skips malformed sequences (overlong forms,
/// surrogates, values past U+10FFFF, stray continuation bytes) and says whether it
/// had to.
struct Utf8 {
    static std::u32string Decode(std::string_view text, bool* valid = nullptr);
    static std::string Encode(std::u32string_view text);
    static void Append(std::string& out, char32_t c);
    /// Code points in well-formed text.
    static size_t Length(std::string_view text);
};

}  // namespace engine
