#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Debug.h"

// What the fuzz targets share: each reader is fed through the very file it reads in
// the game, written into a folder of this process's own.
namespace rolvex_fuzz {

/// A fresh folder for this process under the temporary folder, removed at exit.
inline const std::string& Scratch() {
    struct Folder {
        std::string path;
        Folder() {
            const auto dir = std::filesystem::temp_directory_path() /
                             ("rolvex-fuzz-" + std::to_string(::getpid()));
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            path = dir.string();
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

/// Writes the input as the file `relative` below Scratch(); returns its path. A plain
/// write: the game's own atomic one waits for the disk, thousands of times a second.
inline std::string WriteInput(const std::string& relative, const uint8_t* data, size_t size) {
    const std::filesystem::path path = Scratch() + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

/// Bad input is logged by every reader; thousands of runs a second need no echo.
inline void Quiet() {
    engine::Debug::echo = false;
}

}  // namespace rolvex_fuzz
