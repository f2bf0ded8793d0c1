#include "engine/io/JsonText.h"

namespace engine {
namespace {

/// True when no list or object in the text opens deeper than `limit`. Brackets inside
/// strings don't count. Text that isn't valid JSON may be judged either way: the
/// parser refuses it anyway, and up to its first error it sees the same nesting.
bool WithinDepth(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

std::optional<nlohmann::json> JsonText::Parse(std::string_view text, std::string& error) {
    // The parser itself keeps its own stack, but the value it builds is walked
    // recursively by copies, dumps and our readers: refuse deep text before parsing.
    if (!WithinDepth(text, kMaxDepth)) {
        error = "lists and objects nested deeper than " + std::to_string(kMaxDepth) +
                " levels; not read";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace engine
