/*
 * The fallback way to resolve and name references, using only the asset hooks; contexts that know
 * file ids override it.
 */
#include "engine/scene/RefContext.h"

#include <nlohmann/json.hpp>

namespace engine {

// Only strings can resolve here; an {"id": N} value ends in the last error.
Object* RefContext::Resolve(const nlohmann::json& value, const RefTarget& wanted,
                            std::string& error) {
    if (value.is_string()) {
        if (!assetLoader) {
            error = "no asset loader to resolve '" + value.get<std::string>() + "'";
            return nullptr;
        }
        Object* found = assetLoader(value.get<std::string>(), wanted);
        if (!found) error = "no asset at '" + value.get<std::string>() + "'";
        return found;
    }
    error = "object references (" + value.dump() + ") only resolve inside a scene or template";
    return nullptr;
}

// An empty path means the target is no known asset, so it becomes JSON null.
nlohmann::json RefContext::Name(const Object* target) {
    if (target && assetPath) {
        std::string path = assetPath(target);
        if (!path.empty()) return path;
    }
    return nullptr;
}

// Built on first call, so it is usable during static start-up.
RefContext& RefContext::Default() {
    static RefContext context;
    return context;
}

}  // namespace engine
