/*
 * Collects a scene's roots by filtering the runtime's creation-ordered list of all live objects,
 * so each call walks every scene.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (GameObject* go : Runtime::Get().AllObjects()) {
        if (go->scene() == this && !go->transform()->parent()) roots.push_back(go);
    }
    return roots;
}

}  // namespace engine
