#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class TextMesh;
}

/// Short coloured texts that appear above something in the world, rise and vanish:
/// the one channel through which the game speaks to the player. A scene component
/// publishes the text template and the holder object at start.
class chatBox : public engine::Behaviour {
public:
    /// The floating-text template (carries floatingTextt and upandUp).
    engine::Ref<engine::GameObject> textc;
    /// Parent of every floating text.
    engine::Ref<engine::GameObject> Holder1;

    static inline engine::Ref<engine::GameObject> textF;
    static inline engine::Ref<engine::GameObject> Holder;

    /// Shows `message` 1.36–1.65 m above `target`. Aimed at the main camera it shows
    /// above the object tagged "camText". Does nothing before a chatBox has started.
    static void fm(const std::string& message, const engine::Color& colour,
                   engine::Transform* target);

protected:
    void Start() override;
};

/// On the template: shows the text and ends it 1.5 s later.
class floatingTextt : public engine::Behaviour {
public:
    engine::Ref<engine::TextMesh> damageTextTM;

    /// `position` is not used: the text stays where it was made.
    void SetDmgInfo(const std::string& text, const engine::Vector3& position,
                    const engine::Color& colour);
};

/// On the template: rises 0.03 m per frame and reads square to the screen.
class upandUp : public engine::Behaviour {
protected:
    void Update() override;
};
