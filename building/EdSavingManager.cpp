#include "building/EdSavingManager.h"

#include "engine/scene/Runtime.h"

namespace {
[[maybe_unused]] const bool resetHook = engine::Runtime::AddResetHook("EdSavingManager", [] {
    EdSavingManager::isLoading = false;
    EdSavingManager::OnLoadingProcessComplete.Clear();
});
}  // namespace
