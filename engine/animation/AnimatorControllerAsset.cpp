// Animator controllers are assets under Resources like any other: a file with
// "class": "RuntimeAnimatorController" and the controller's own JSON form.

#include <nlohmann/json.hpp>

#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/data/Resources.h"

namespace engine {
namespace {

std::unique_ptr<Object> ReadController(const nlohmann::json& file, std::string& error) {
    return RuntimeAnimatorController::FromJson(file, error);
}

const bool registered =
    (Resources::RegisterAssetReader("RuntimeAnimatorController", &ReadController), true);

}  // namespace
}  // namespace engine
