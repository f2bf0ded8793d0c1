#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Messages.h"
#include "engine/scene/Object.h"

namespace engine {

class GameObject;

/// How a clip's time runs past its end. Default takes the clip's own setting.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

/// A method called by name on the animated object when playback passes `time`.
struct AnimationEvent {
    /// Seconds into the clip.
    float time = 0;
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;

    /// The argument the method gets: the string when one is given, else the float
    /// when it is not 0, else the int (so methods without an argument, or taking an
    /// int or a float, all accept an event that sets nothing).
    MessageArg Argument() const;
};

/// An animation clip: its length, whether it loops, and its events. Headless there
/// are no curves; the clip's time is what playback and events follow.
class AnimationClip : public Object {
public:
    AnimationClip() = default;
    /// length in seconds.
    AnimationClip(std::string name, float length, bool loop = false);

    /// Seconds; not below 0.
    float length() const { return length_; }
    void SetLength(float seconds);
    float frameRate = 60;
    /// Loops in an animator state.
    bool isLooping = false;
    /// Wrap mode in the legacy clip player.
    WrapMode wrapMode = WrapMode::Default;
    bool legacy = false;

    /// In time order.
    const std::vector<AnimationEvent>& events() const { return events_; }
    /// Keeps the list in time order (events at the same time keep their order).
    void AddEvent(const AnimationEvent& e);
    void SetEvents(std::vector<AnimationEvent> events);

    /// Calls `fire` for every event whose time playback passes going from `from` to
    /// `to` seconds (unwrapped: a looping clip's second pass runs from length to
    /// 2 × length). Each crossing fires once: the `to` end counts, the `from` end only
    /// when `includeFrom` (the first step after playback starts). Works backwards too.
    /// At most 1000 events fire per call.
    void ForEachEventPassed(double from, double to, bool includeFrom, bool loop,
                            const std::function<void(const AnimationEvent&)>& fire) const;

private:
    float length_ = 0;
    std::vector<AnimationEvent> events_;
};

/// Sends an event to the object's behaviours, logging instead of failing when the
/// event names no method.
void SendAnimationEvent(GameObject& target, const AnimationEvent& e);

}  // namespace engine
