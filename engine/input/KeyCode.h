#pragma once

#include <optional>
#include <string_view>

namespace engine {

// One list feeds the enum and its names, so the two can never disagree.
// clang-format off
#define ROLVEX_KEY_CODES(X) \
    X(None) \
    X(Backspace) X(Tab) X(Clear) X(Return) X(Pause) X(Escape) X(Space) X(Delete) \
    X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z) \
    X(Quote) X(Comma) X(Minus) X(Period) X(Slash) X(Semicolon) X(Equals) X(LeftBracket) X(Backslash) X(RightBracket) X(BackQuote) \
    X(Keypad0) X(Keypad1) X(Keypad2) X(Keypad3) X(Keypad4) X(Keypad5) X(Keypad6) X(Keypad7) X(Keypad8) X(Keypad9) \
    X(KeypadPeriod) X(KeypadDivide) X(KeypadMultiply) X(KeypadMinus) X(KeypadPlus) X(KeypadEnter) X(KeypadEquals) \
    X(UpArrow) X(DownArrow) X(RightArrow) X(LeftArrow) \
    X(Insert) X(Home) X(End) X(PageUp) X(PageDown) \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12) \
    X(Numlock) X(CapsLock) X(ScrollLock) \
    X(RightShift) X(LeftShift) X(RightControl) X(LeftControl) X(RightAlt) X(LeftAlt) X(RightCommand) X(LeftCommand) \
    X(Mouse0) X(Mouse1) X(Mouse2) X(Mouse3) X(Mouse4) X(Mouse5) X(Mouse6)
// clang-format on

/// Keyboard keys and mouse buttons (Mouse0 primary, Mouse1 secondary, Mouse2 middle).
enum class KeyCode : int {
#define ROLVEX_KEY_ENUM(name) name,
    ROLVEX_KEY_CODES(ROLVEX_KEY_ENUM)
#undef ROLVEX_KEY_ENUM
        Count
};

/// Number of mouse buttons that have a key code (Mouse0..Mouse6).
inline constexpr int kMouseButtonCount = 7;

/// The key's name as written in code and data ("LeftShift"); "None" for out-of-range values.
std::string_view KeyCodeName(KeyCode key);
/// The key with that exact name; nothing for an unknown name (never None for a typo).
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace engine
