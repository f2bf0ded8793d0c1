#pragma once

#include <string>
#include <vector>

namespace engine {

enum class ShadowResolution { Low, Medium, High, VeryHigh };
enum class ShadowQuality { Disable, HardOnly, All };
enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

/// The graphics quality levels and the settings they set. Choosing a level puts its
/// preset into every setting; each setting can then be changed on its own (until the
/// next level change). Values are kept headless for a window front end to honour.
class QualitySettings {
public:
    /// "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
    static const std::vector<std::string>& names();
    static int GetQualityLevel() { return state().level; }
    /// Out-of-range levels are clamped to the list (logged).
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static void IncreaseLevel(bool applyExpensiveChanges = false);
    static void DecreaseLevel(bool applyExpensiveChanges = false);

    /// 0 (off) .. 4 vertical blanks per frame; clamped.
    static int vSyncCount() { return state().current.vSyncCount; }
    static void SetVSyncCount(int value);
    /// Multisample count: 0, 2, 4 or 8. Other values go to the nearest of those
    /// below (1 reads as 0, 3 as 2, above 8 as 8).
    static int antiAliasing() { return state().current.antiAliasing; }
    static void SetAntiAliasing(int samples);
    static ShadowResolution shadowResolution() { return state().current.shadowResolution; }
    static void SetShadowResolution(ShadowResolution value) {
        state().current.shadowResolution = value;
    }
    static ShadowQuality shadows() { return state().current.shadows; }
    static void SetShadows(ShadowQuality value) { state().current.shadows = value; }
    /// Metres; not below 0.
    static float shadowDistance() { return state().current.shadowDistance; }
    static void SetShadowDistance(float metres);
    /// Mip levels dropped from every texture: 0 full resolution, 1 half, 2 quarter,
    /// 3 eighth; clamped to 0..3. globalTextureMipmapLimit is the same setting.
    static int masterTextureLimit() { return state().current.textureLimit; }
    static void SetMasterTextureLimit(int value);
    static int globalTextureMipmapLimit() { return masterTextureLimit(); }
    static void SetGlobalTextureMipmapLimit(int value) { SetMasterTextureLimit(value); }
    static AnisotropicFiltering anisotropicFiltering() {
        return state().current.anisotropicFiltering;
    }
    static void SetAnisotropicFiltering(AnisotropicFiltering value) {
        state().current.anisotropicFiltering = value;
    }
    /// Multiplies every level-of-detail distance; above 0.
    static float lodBias() { return state().current.lodBias; }
    static void SetLodBias(float value);
    static int maximumLODLevel() { return state().current.maximumLODLevel; }
    static void SetMaximumLODLevel(int value) { state().current.maximumLODLevel = value; }
    /// Not below 0.
    static int pixelLightCount() { return state().current.pixelLightCount; }
    static void SetPixelLightCount(int value);
    static bool realtimeReflectionProbes() { return state().current.realtimeReflectionProbes; }
    static void SetRealtimeReflectionProbes(bool v) {
        state().current.realtimeReflectionProbes = v;
    }
    static bool softParticles() { return state().current.softParticles; }
    static void SetSoftParticles(bool v) { state().current.softParticles = v; }

    /// Back to the start-up level and its preset (tests).
    static void Reset();

private:
    struct Values {
        int vSyncCount = 1;
        int antiAliasing = 0;
        ShadowResolution shadowResolution = ShadowResolution::Medium;
        ShadowQuality shadows = ShadowQuality::All;
        float shadowDistance = 40;
        int textureLimit = 0;
        AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
        float lodBias = 1;
        int maximumLODLevel = 0;
        int pixelLightCount = 2;
        bool realtimeReflectionProbes = false;
        bool softParticles = false;
    };
    struct State {
        int level = 3;
        Values current;
    };
    static State& state();
    static Values Preset(int level);
};

}  // namespace engine
