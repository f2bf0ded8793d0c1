#pragma once

#include <string>
#include <string_view>

#include "engine/math/Vector2.h"
#include "engine/scripting/ScriptRunner.h"

namespace engine {

/// The headless script's hands on the user interface. Element paths are what
/// GameObject::Find takes ("Canvas/Menu/Play").
///
/// - Press clicks the centre of the element now, through the event system with a
///   pointer of its own: the same hits and handlers a player's click gets, without
///   waiting for frames, so the script's next step sees its effect.
/// - Type focuses an input field, replaces its text as if typed and ends the edit.
/// - DragPathToPath drags through the input feed (the mouse's primary button):
///   press on the first element, move in even steps to the second, release there,
///   one step per frame from the next frame on.
class UiScriptDriver : public UiDriver {
public:
    /// Makes a driver the script runner's, unless one is installed already. Whoever
    /// plays scripts against a user interface (the headless runner) calls it first.
    static void Install();

    bool Press(const std::string& path, std::string& error) override;
    /// An empty path means the focused input field.
    bool Type(const std::string& path, const std::string& text, std::string& error) override;
    /// `steps` moves (at least 1) between press and release.
    bool DragPathToPath(std::string_view from, std::string_view to, int steps, std::string& error);
    /// Drag steps still to play.
    static int pendingSteps();

    /// The screen centre of the element at `path`; false with `error` set when there is
    /// no active user-interface element on a screen-space canvas there.
    static bool FindElementCentre(std::string_view path, Vector2& centre, std::string& error);
};

}  // namespace engine
