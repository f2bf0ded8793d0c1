#include "engine/scene/Object.h"

#include "engine/base/Debug.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {
int nextInstanceId = 1;

// The scene object itself, or the one a component sits on; null for anything else.
GameObject* ObjectOf(Object* target) {
    if (auto c = dynamic_cast<Component*>(target)) return c->gameObject();
    return dynamic_cast<GameObject*>(target);
}

// Templates belong to their loader; destroying one would pull objects out from under it.
bool RefusedAsTemplatePart(Object* target) {
    const GameObject* go = ObjectOf(target);
    if (!go || !go->isTemplate()) return false;
    Debug::LogError("Destroying a template is not permitted (" + target->name() +
                    "); destroy an instance of it instead");
    return true;
}
}  // namespace

Object::Object() : instanceId_(nextInstanceId++), life_(std::make_shared<ObjectLife>()) {}

Object::~Object() {
    life_->alive = false;
}

void Object::Destroy(Object* target, float delay) {
    if (!target || !target->alive() || RefusedAsTemplatePart(target)) return;
    Runtime::Get().ScheduleDestroy(target, delay);
}

void Object::DestroyImmediate(Object* target) {
    if (!target || !target->alive() || RefusedAsTemplatePart(target)) return;
    Runtime::Get().DestroyNow(target);
}

void Object::KeepAcrossScenes(Object* target) {
    if (!target || !target->alive()) return;
    GameObject* go = ObjectOf(target);
    if (!go || go->isTemplate()) return;
    if (go->transform()->parent()) {
        Debug::LogWarning("KeepAcrossScenes only works for root objects: " + go->name());
        return;
    }
    Runtime& rt = Runtime::Get();
    rt.MoveGameObjectToScene(go, rt.keepAcrossScenesScene());
}

}  // namespace engine
