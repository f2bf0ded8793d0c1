#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Typed characters for text fields, UTF-8. The front end and the headless script
/// feed what the keyboard produced; the text shows in inputString() for exactly the
/// one frame that follows, like the other input. A backspace is '\b', return is
/// '\n' (a "\r\n" pair counts once); other control characters are dropped.
class TextInput {
public:
    static void Type(std::string_view text);
    /// This frame's typed text.
    static const std::string& inputString();
    /// Moves what was typed since the last frame into inputString(); the input phase
    /// of the frame calls it.
    static void Latch();
    /// Forgets pending and current text (tests).
    static void Reset();
};

}  // namespace engine
