/*
 * Keeps one process-wide table of 32 layer names and translates between names, indices and bit
 * masks through it.
 */
#include "engine/scene/LayerMask.h"

#include <array>
#include <cassert>

namespace engine {
namespace {

std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match the first of them,
    // slot 3 by default.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < 32; ++i) {
        if (names[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return {};
    return Names()[static_cast<size_t>(layer)];
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int bits = 0;
    for (auto n : names) {
        const int layer = NameToLayer(n);
        // Unknown names add no bit. With the default names, "Water" and "UI" give 16 | 32 = 48.
        if (layer >= 0) bits |= 1 << layer;
    }
    return LayerMask(bits);
}

void LayerMask::SetLayerName(int layer, std::string name) {
    assert(layer >= 0 && layer < 32);
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

}  // namespace engine
