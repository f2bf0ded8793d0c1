#pragma once

namespace engine {

/// The render area's place in the frame loop (internal to the area): once a frame,
/// after OnGUI, particle systems advance and the frame's recorded draws are closed.
class RenderFrame {
public:
    /// Adds the frame hook the first time it is called; cheap afterwards.
    static void Install();

private:
    friend class Graphics;
    static void EndFrame();
};

}  // namespace engine
