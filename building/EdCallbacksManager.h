#pragma once

#include "engine/scene/Behaviour.h"

/// The building system's one component in the scene: drains the main-thread task
/// queue every frame.
class EdCallbacksManager : public engine::Behaviour {
public:
    /// The manager in use; made (CreateAndInitialize) when there is none yet.
    static EdCallbacksManager* instance();
    /// Takes the scene's manager, or makes an object "EdifexCallbacksManager" with one.
    static void CreateAndInitialize();

protected:
    void Update() override;
};
