#pragma once

namespace engine {

class GameObject;

/// The mouse over 3D colliders, seen through the main camera: the behaviours of the
/// hit collider's object get OnMouseEnter, OnMouseOver (every frame it stays),
/// OnMouseExit, OnMouseDown (primary button), and on release OnMouseUpAsButton (still
/// over the object it went down on) then OnMouseUp (wherever the pointer is). The
/// ray respects the camera's culling mask, skips the ignore-raycast layer and reaches
/// the far clipping plane. A pointer over a user-interface element is over nothing in
/// the world, so the object behind gets its exit.
class WorldPointer {
public:
    /// One frame's update; the UI-events phase runs it after the event system.
    static void Process();
    /// The collider object under the mouse since the last update; null for none.
    static GameObject* hovered();
    /// Forgets the hovered and pressed objects without callbacks (tests).
    static void Reset();
};

}  // namespace engine
