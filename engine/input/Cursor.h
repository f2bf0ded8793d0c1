#pragma once

namespace engine {

enum class CursorLockMode { None, Locked, Confined };

/// The mouse cursor as the game wants it; the front end applies it, headless runs just keep it.
struct Cursor {
    static inline CursorLockMode lockState = CursorLockMode::None;
    static inline bool visible = true;
};

}  // namespace engine
