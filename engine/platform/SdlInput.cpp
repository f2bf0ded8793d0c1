/*
 * Translates one SDL event at a time into calls on InputFeed and TextInput, and tells the caller
 * when to quit or re-read the window size. Key events go through KeyFor, and pointer positions
 * through a conversion to bottom-left pixels. The one piece of state kept between events is
 * whether the left button is holding a touch; it decides if mouse motion drags that touch or moves
 * the mouse.
 */
#include "engine/platform/SdlInput.h"

#include "engine/input/InputFeed.h"
#include "engine/render/Screen.h"
#include "engine/ui/TextInput.h"

namespace engine::platform {

namespace {

constexpr int kFinger = 0;

// Scales first, then flips y, since the height is already in pixels. With a height of 1440 and a
// scale of 2, window point (100, 50) becomes (200, 1340).
Vector2 Point(int x, int y, int height, float scale) {
    return {static_cast<float>(x) * scale,
            static_cast<float>(height) - static_cast<float>(y) * scale};
}

}  // namespace

// Scancodes name a key's position, not its letter, so the mapping stays the same under any
// keyboard layout. The runs below map by offset, which relies on both enums listing those keys in
// the same unbroken order: D is 3 past A in each.
KeyCode SdlInput::KeyFor(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (s - SDL_SCANCODE_KP_1));
    // The two zeros are handled here because SDL places 0 after 9, outside the runs that start at
    // 1.
    switch (s) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0:
            return KeyCode::Keypad0;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_PAUSE:
            return KeyCode::Pause;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::BackQuote;
        case SDL_SCANCODE_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDL_SCANCODE_KP_EQUALS:
            return KeyCode::KeypadEquals;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_INSERT:
            return KeyCode::Insert;
        case SDL_SCANCODE_HOME:
            return KeyCode::Home;
        case SDL_SCANCODE_END:
            return KeyCode::End;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::PageDown;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return KeyCode::Numlock;
        case SDL_SCANCODE_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDL_SCANCODE_SCROLLLOCK:
            return KeyCode::ScrollLock;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        // SDL's GUI keys are the Windows or Command keys.
        case SDL_SCANCODE_RGUI:
            return KeyCode::RightCommand;
        case SDL_SCANCODE_LGUI:
            return KeyCode::LeftCommand;
        default:
            // Feed drops keys that map to None, though Backspace and Enter have typed their
            // character by then.
            return KeyCode::None;
    }
}

// The height and scale must be the window's current ones, or positions land in the wrong place;
// GameWindow refreshes both as soon as Resized is returned, before the next event is fed.
SdlInput::Result SdlInput::Feed(const SDL_Event& event, int height, float scale) {
    switch (event.type) {
        case SDL_QUIT:
            return Result::Quit;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys let go while another window has the keyboard would stay held.
                InputFeed::ReleaseAll();
                // With the flag cleared, a button release arriving later ends no touch, and motion
                // moves the mouse again.
                fingerDown_ = false;
            }
            // SDL sends this event for resizes made by the program as well as by the user, so both
            // lead to a size update.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return Result::Resized;
            return Result::None;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Scancode s = event.key.keysym.scancode;
            // Text fields take backspace and return as typed characters.
            if (down && s == SDL_SCANCODE_BACKSPACE) TextInput::Type("\b");
            if (down && (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER))
                TextInput::Type("\n");
            // Auto-repeat is dropped only after the typing above, so a held Backspace keeps
            // deleting while the engine sees a single key press.
            if (event.key.repeat) return Result::None;
            const KeyCode key = KeyFor(s);
            if (key == KeyCode::None) return Result::None;
            if (down)
                InputFeed::PressKey(key);
            else
                InputFeed::ReleaseKey(key);
            return Result::None;
        }
        case SDL_TEXTINPUT:
            // The text is UTF-8 with layout, Shift and dead keys already applied, and may hold
            // more than one character.
            TextInput::Type(event.text.text);
            return Result::None;
        case SDL_MOUSEMOTION: {
            const Vector2 p = Point(event.motion.x, event.motion.y, height, scale);
            // During a drag only the touch follows the pointer; the mouse position stays where it
            // was until the button is released.
            if (fingerDown_)
                InputFeed::MoveTouch(kFinger, p);
            else
                InputFeed::SetMousePosition(p);
            return Result::None;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 p = Point(event.button.x, event.button.y, height, scale);
            if (event.button.button == SDL_BUTTON_LEFT) {
                // A press while a touch is already held is ignored, as is a release without one,
                // so begins and ends stay paired.
                if (down && !fingerDown_) {
                    InputFeed::BeginTouch(kFinger, p);
                    fingerDown_ = true;
                } else if (!down && fingerDown_) {
                    // Moved first so that the touch ends at the release point even if no motion
                    // event reported it. The mouse position then catches up with where the drag
                    // finished.
                    InputFeed::MoveTouch(kFinger, p);
                    InputFeed::EndTouch(kFinger);
                    InputFeed::SetMousePosition(p);
                    fingerDown_ = false;
                }
                return Result::None;
            }
            const int button = event.button.button == SDL_BUTTON_RIGHT    ? 1
                               : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
            // Other buttons, such as the side ones, are ignored entirely and don't even update the
            // mouse position.
            if (button < 0) return Result::None;
            // The position is set before the button changes, so the press or release is registered
            // at the point where it happened.
            InputFeed::SetMousePosition(p);
            if (down)
                InputFeed::PressMouseButton(button);
            else
                InputFeed::ReleaseMouseButton(button);
            return Result::None;
        }
        case SDL_MOUSEWHEEL: {
            float x = static_cast<float>(event.wheel.x), y = static_cast<float>(event.wheel.y);
            // SDL reports flipped values under natural scrolling; negating them restores the usual
            // direction, so a y of -1 becomes 1.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                x = -x;
                y = -y;
            }
            InputFeed::ScrollMouse({x, y});
            return Result::None;
        }
        default:
            return Result::None;
    }
}

}  // namespace engine::platform
