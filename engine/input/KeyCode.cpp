/*
 * Builds the key name table from the same list as the enum, so a name's index is its key's value;
 * both lookups and the Reflection registration, done during static initialisation, rely on that.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {
namespace {

constexpr std::array<std::string_view, static_cast<size_t>(KeyCode::Count)> kNames = {
#define ROLVEX_KEY_NAME(name) #name,
    ROLVEX_KEY_CODES(ROLVEX_KEY_NAME)
#undef ROLVEX_KEY_NAME
};

// Key fields in data name their keys ("LeftShift"), like the code does.
const bool keyCodeNames = [] {
    std::vector<std::pair<std::string, int64_t>> values;
    for (size_t i = 0; i < kNames.size(); ++i)
        values.emplace_back(std::string(kNames[i]), static_cast<int64_t>(i));
    Reflection::RegisterEnum(typeid(KeyCode), "KeyCode", std::move(values));
    return true;
}();

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    const int i = static_cast<int>(key);
    // A cast can put any int in a KeyCode, so both ends are checked before indexing.
    if (i < 0 || i >= static_cast<int>(kNames.size())) return kNames[0];
    return kNames[static_cast<size_t>(i)];
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    // Exact, case-sensitive scan; "None" is found too and gives KeyCode::None.
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    }
    return std::nullopt;
}

}  // namespace engine
