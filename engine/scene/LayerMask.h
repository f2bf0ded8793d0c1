#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// A set of the 32 object layers, one bit each. Layer names are project settings:
/// 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"; the game
/// names the others at start-up.
struct LayerMask {
    int value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(int bits) : value(bits) {}
    constexpr operator int() const { return value; }
    constexpr bool Contains(int layer) const { return (value & (1 << layer)) != 0; }

    /// -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    /// Empty for an unnamed layer.
    static std::string LayerToName(int layer);
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    /// Names a layer (0..31).
    static void SetLayerName(int layer, std::string name);

    static constexpr int kAll = ~0;
    static constexpr int kIgnoreRaycastLayer = 2;
    /// Every layer but "Ignore Raycast": what queries use when given no mask.
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
};

}  // namespace engine
