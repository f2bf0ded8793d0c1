#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

/// Fades a dead creature's body out through the "_DissolvePower" property of its
/// materials (1 whole, −1 gone), 0.01 a frame, and shows it whole again at respawn.
class dissolver : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::Renderer>> Rend;
    /// Source material for each renderer, same order.
    std::vector<engine::Ref<engine::Material>> Mat;
    bool dsv = false;
    float amount = 0;
    /// Seconds before the fade starts; 0 means 1.
    float delayTime = 0;

    /// Death handler: the fade starts after the delay.
    void disso();
    /// Every body material back to whole; the fade's own state is left as it is.
    void resetAmount();

protected:
    void Start() override;
    void Update() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    engine::Coroutine StartAfterDelay();
    void SetPower(float value);
};
