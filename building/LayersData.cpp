/*
 * Turns the layer names in the building layer asset into engine layer numbers and ray masks. The
 * asset is loaded on first use and kept with both masks in one static state, which Reset replaces
 * as a whole. instance() reports a missing asset as null, while the other getters go through
 * Required and throw, except that a mask already computed is returned without the asset.
 */
#include "building/LayersData.h"

#include "engine/data/Resources.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT(LayersData, DataAsset, socketLayers, buildingLayers, defaultSocketLayer,
               defaultBuildingLayer);

namespace {

// Project layer settings: the layers the building content is made for.
const bool buildingLayersNamed = [] {
    // Runs during static initialization, so the names are registered before the program's main
    // code looks them up.
    LayerMask::SetLayerName(9, "Building");
    LayerMask::SetLayerName(10, "BuildingSocket");
    return true;
}();

// Neither 0 nor -1 would do as the marker: an empty name list gives 0, and a mask with all bits
// set is -1.
constexpr int kNotComputed = -999;

struct State {
    Ref<LayersData> loaded;
    int socketMask = kNotComputed;
    int buildingMask = kNotComputed;
};
State& state() {
    static State s;
    return s;
}

// Order and duplicates don't matter. "Building" on layer 9 and "BuildingSocket" on layer 10
// together give 512 + 1024 = 1536.
int MaskOf(const std::vector<std::string>& names) {
    int mask = 0;
    for (const auto& n : names)
        mask |= static_cast<int>(1u << (static_cast<unsigned>(LayerMask::NameToLayer(n)) & 31u));
    return mask;
}

const std::string& NameAt(const std::vector<std::string>& names, int index) {
    // Static, so the reference returned for an index out of range stays valid.
    static const std::string none;
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return none;
    return names[static_cast<size_t>(index)];
}

LayersData& Required() {
    LayersData* data = LayersData::instance();
    if (!data)
        throw std::runtime_error(std::string("the building layer asset '") + LayersData::FILE_PATH +
                                 "' is missing");
    return *data;
}

}  // namespace

LayersData* LayersData::instance() {
    State& s = state();
    if (!s.loaded) s.loaded = Resources::Load<LayersData>(FILE_PATH);
    return s.loaded.get();
}

const std::vector<std::string>& LayersData::SocketLayers() {
    return Required().socketLayers;
}
const std::vector<std::string>& LayersData::BuildingLayers() {
    return Required().buildingLayers;
}

int LayersData::SocketMask() {
    State& s = state();
    // If the asset is missing, SocketLayers throws before the assignment, so the next call tries
    // again.
    if (s.socketMask == kNotComputed) s.socketMask = MaskOf(SocketLayers());
    return s.socketMask;
}
int LayersData::BuildingMask() {
    State& s = state();
    if (s.buildingMask == kNotComputed) s.buildingMask = MaskOf(BuildingLayers());
    return s.buildingMask;
}

int LayersData::DefaultSocketLayer() {
    return LayerMask::NameToLayer(DefaultSocketLayerString());
}
int LayersData::DefaultBuildingLayer() {
    return LayerMask::NameToLayer(DefaultBuildingLayerString());
}
std::string LayersData::DefaultSocketLayerString() {
    const LayersData& d = Required();
    return NameAt(d.socketLayers, d.defaultSocketLayer);
}
std::string LayersData::DefaultBuildingLayerString() {
    const LayersData& d = Required();
    return NameAt(d.buildingLayers, d.defaultBuildingLayer);
}

void LayersData::Reset() {
    state() = State{};
}
