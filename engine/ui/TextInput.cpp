/*
 * Holds typed text in two buffers: Type filters bytes into pending, and Latch moves pending to
 * current, which readers see. Text typed after a frame's Latch waits for the next one.
 */
#include "engine/ui/TextInput.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

struct State {
    std::string pending;
    std::string current;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void TextInput::Type(std::string_view text) {
    // Adds the frame hook that calls Latch, without which pending text would never show.
    UISystem::Install();
    std::string& out = S().pending;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n' || c == '\b' || static_cast<unsigned char>(c) >= 0x20) {
            if (c != 0x7f) out += c;
        }
    }
}

const std::string& TextInput::inputString() {
    return S().current;
}

void TextInput::Latch() {
    S().current = std::move(S().pending);
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    S().pending.clear();
}

void TextInput::Reset() {
    S().pending.clear();
    S().current.clear();
}

namespace {
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("TextInput", [] { TextInput::Reset(); });
}  // namespace

}  // namespace engine
