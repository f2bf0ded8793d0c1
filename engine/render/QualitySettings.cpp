/*
 * Keeps the graphics settings as plain values in one state shared by the whole program: the chosen
 * level and the values now in force. Preset maps a level to a full set of values, and
 * SetQualityLevel replaces everything with it, including settings changed one by one before. The
 * other setters bring their input into range or refuse it, then store it.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

#include "engine/base/Debug.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {
constexpr int kStartLevel = 3;
}

QualitySettings::State& QualitySettings::state() {
    // Built on first call, so it is ready even for static initialisers. Preset must not call
    // state(), or it would re-enter this initialisation.
    static State s{kStartLevel, Preset(kStartLevel)};
    return s;
}

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> list{"Very Low", "Low",       "Medium",
                                               "High",     "Very High", "Ultra"};
    return list;
}

QualitySettings::Values QualitySettings::Preset(int level) {
    Values v;
    using R = ShadowResolution;
    using S = ShadowQuality;
    using A = AnisotropicFiltering;
    // level: vsync, aa, shadow resolution, shadows, distance, texture limit, aniso,
    // lod bias, maximum LOD level, pixel lights, reflection probes, soft particles
    switch (level) {
        // The rows fill Values by position, so reordering or inserting a field there means
        // changing every row here.
        case 0:
            v = {0, 0, R::Low, S::Disable, 15, 1, A::Disable, 0.3f, 0, 0, false, false};
            break;
        case 1:
            v = {0, 0, R::Low, S::Disable, 20, 0, A::Disable, 0.4f, 0, 0, false, false};
            break;
        case 2:
            v = {1, 0, R::Low, S::HardOnly, 20, 0, A::Enable, 0.7f, 0, 1, false, false};
            break;
        case 3:
            v = {1, 2, R::Medium, S::All, 40, 0, A::Enable, 1, 0, 2, true, true};
            break;
        case 4:
            v = {1, 4, R::High, S::All, 70, 0, A::ForceEnable, 1.5f, 0, 3, true, true};
            break;
        default:
            v = {1, 4, R::VeryHigh, S::All, 150, 0, A::ForceEnable, 2, 0, 4, true, true};
            break;
    }
    return v;
}

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
    const int last = static_cast<int>(names().size()) - 1;
    if (index < 0 || index > last) {
        // Logged before the clamp so that the message shows the index asked for: 9 is reported,
        // then becomes 5.
        Debug::LogWarningFormat("Quality level {} does not exist; using {}", index,
                                std::clamp(index, 0, last));
        index = std::clamp(index, 0, last);
    }
    state().level = index;
    state().current = Preset(index);
}

void QualitySettings::IncreaseLevel(bool applyExpensiveChanges) {
    const int last = static_cast<int>(names().size()) - 1;
    // Clamped here so that a step past the top gives no warning. It still reloads the preset,
    // which drops individual changes.
    SetQualityLevel(std::min(GetQualityLevel() + 1, last), applyExpensiveChanges);
}

void QualitySettings::DecreaseLevel(bool applyExpensiveChanges) {
    SetQualityLevel(std::max(GetQualityLevel() - 1, 0), applyExpensiveChanges);
}

void QualitySettings::SetVSyncCount(int value) {
    state().current.vSyncCount = std::clamp(value, 0, 4);
}

void QualitySettings::SetAntiAliasing(int samples) {
    int v = 0;
    if (samples >= 8) {
        v = 8;
    } else if (samples >= 4) {
        v = 4;
    } else if (samples >= 2) {
        v = 2;
    }
    state().current.antiAliasing = v;
}

void QualitySettings::SetShadowDistance(float metres) {
    // With 0 as the first argument, std::max also turns NaN into 0.
    state().current.shadowDistance = std::max(0.0f, metres);
}

void QualitySettings::SetMasterTextureLimit(int value) {
    state().current.textureLimit = std::clamp(value, 0, 3);
}

void QualitySettings::SetLodBias(float value) {
    // Written as a negated test so that NaN is refused too; the previous bias stays.
    if (!(value > 0)) {
        Debug::LogWarningFormat("LOD bias {} refused; it must be above 0", value);
        return;
    }
    state().current.lodBias = value;
}

void QualitySettings::SetPixelLightCount(int value) {
    state().current.pixelLightCount = std::max(0, value);
}

void QualitySettings::Reset() {
    state() = State{kStartLevel, Preset(kStartLevel)};
}

namespace {
// The variable exists only so that the hook is registered during static initialisation.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("QualitySettings", [] { QualitySettings::Reset(); });
}  // namespace

}  // namespace engine
