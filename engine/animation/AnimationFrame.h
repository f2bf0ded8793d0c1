#pragma once

namespace engine {

/// The animation area's place in the frame loop (internal to the area): once a
/// frame, in the animation phase, animators, legacy clip players and timeline
/// players advance, in that order.
class AnimationFrame {
public:
    /// Adds the frame hook the first time it is called; cheap afterwards.
    static void Install();
};

}  // namespace engine
