/*
 * Holds the one shared EdSettings object, taken from the asset or made in memory when there is
 * none.
 */
#include "building/EdSettings.h"

#include <memory>

#include "engine/data/Resources.h"
#include "engine/scene/Reflection.h"

using namespace engine;

ROLVEX_REFLECT_ENUM(SavingPathType, Persistent, Data);
ROLVEX_REFLECT_ENUM(EdAOIMethod, PerGroup, PerBuilding);
ROLVEX_REFLECT(EdSettings, DataAsset, EdSavingEnabled, EdSavingUniqueSceneSave, EdSavingPathType,
               EdSavingFileName, EdThreadingEnabled, EdBatchingEnabled, EdBatchingLODLevels,
               EdAOICalculationMethod);

namespace {
struct State {
    Ref<EdSettings> loaded;
    std::unique_ptr<EdSettings> defaults;  // when the asset is missing
};
State& state() {
    static State s;
    return s;
}
}  // namespace

EdSettings& EdSettings::instance() {
    State& s = state();
    // Once made, the defaults win until Reset. The asset is not searched for again, and values set
    // on them in memory are kept.
    if (s.defaults) return *s.defaults;
    if (!s.loaded) s.loaded = Resources::Load<EdSettings>(fileName);
    if (s.loaded) return *s.loaded;
    s.defaults = DataAsset::CreateInstance<EdSettings>();
    return *s.defaults;
}

// References obtained from instance() before this call must not be used afterwards.
void EdSettings::Reset() {
    state().loaded.Reset();
    state().defaults.reset();
}
