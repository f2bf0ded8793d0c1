/*
 * Registers the base type of data assets and builds blank instances by type name. The name is
 * looked up and checked against that base before anything is created, which makes the downcast
 * from Object valid.
 */
#include "engine/data/DataAsset.h"

#include "engine/base/Debug.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Reflection.h"

namespace engine {
const TypeInfo& DataAsset::Type() {
    // Registered on first use: nothing may depend on this file's static start-up.
    static const Reflect<DataAsset> type("DataAsset");
    return type.type();
}

std::unique_ptr<DataAsset> DataAsset::CreateInstance(std::string_view typeName) {
    const TypeInfo* type = Reflection::Find(typeName);
    if (!type || !type->IsA(Type()) || !type->canCreate()) {
        Debug::LogError("Can't create an instance of '" + std::string(typeName) +
                        "': not a data asset type");
        return nullptr;
    }
    std::unique_ptr<DataAsset> made(static_cast<DataAsset*>(type->Create().release()));
    // Same order as the loader in Resources keeps: Awake, then OnEnable.
    made->Awake();
    made->OnEnable();
    return made;
}

}  // namespace engine
