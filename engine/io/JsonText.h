#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// JSON text from files: scenes, templates, assets, preferences, scripts.
class JsonText {
public:
    /// Deepest nesting of lists and objects a file may have. Our own files stay far
    /// below it; anything deeper is refused whole, so that no reader walking the tree
    /// (or printing a piece of it in an error) can run out of stack.
    static constexpr int kMaxDepth = 256;

    /// The parsed value, or nothing with the reason in `error` (not valid JSON, or
    /// nested deeper than kMaxDepth). Never throws.
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string& error);
};

}  // namespace engine
