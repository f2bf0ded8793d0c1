/*
 * Registers the data asset base type with reflection and creates instances of its derived types by
 * name, with their start-up calls already made.
 */
#include "engine/data/ScriptableObject.h"

#include "engine/base/Debug.h"
#include "engine/scene/Reflection.h"

namespace engine {
const TypeInfo& ScriptableObject::Type() {
    // Registered on first use: nothing may depend on this file's static start-up.
    static const Reflect<ScriptableObject> type("ScriptableObject");
    return type.type();
}

std::unique_ptr<ScriptableObject> ScriptableObject::CreateInstance(std::string_view typeName) {
    const TypeInfo* type = Reflection::Find(typeName);
    if (!type || !type->IsA(Type()) || !type->canCreate()) {
        Debug::LogError("Can't create an instance of '" + std::string(typeName) +
                        "': not a data asset type");
        return nullptr;
    }
    // The IsA check above makes this downcast valid; release() hands ownership to made.
    std::unique_ptr<ScriptableObject> made(
        static_cast<ScriptableObject*>(type->Create().release()));
    // Awake comes before OnEnable, and both before the caller gets the instance.
    made->Awake();
    made->OnEnable();
    return made;
}

}  // namespace engine
