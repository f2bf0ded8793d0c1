#pragma once

#include <string>
#include <vector>

#include "engine/data/DataAsset.h"

/// The engine layers buildings and sockets live on, and the masks the ray tests use.
/// Loaded once from "Data/LayersData"; there is no fallback.
class LayersData : public engine::DataAsset {
public:
    static constexpr const char* FILE_PATH = "Data/LayersData";

    std::vector<std::string> socketLayers{"BuildingSocket"};
    std::vector<std::string> buildingLayers{"Building"};
    /// Index into socketLayers of the layer a socket on a foreign layer is moved to.
    int defaultSocketLayer = 0;
    /// Index into buildingLayers of the layer a building on a foreign layer is moved to.
    int defaultBuildingLayer = 0;

    /// The asset, loaded on first use; null when the asset is missing.
    static LayersData* instance();

    static const std::vector<std::string>& SocketLayers();
    static const std::vector<std::string>& BuildingLayers();
    /// Computed once per process from the names (a later change of the asset is not seen).
    static int SocketMask();
    static int BuildingMask();
    /// Engine layer number of the default name (-1 when the engine doesn't know it).
    static int DefaultSocketLayer();
    static int DefaultBuildingLayer();
    static std::string DefaultSocketLayerString();
    static std::string DefaultBuildingLayerString();

    /// Forgets the loaded asset and the masks (tests and the runtime's reset).
    static void Reset();
};
