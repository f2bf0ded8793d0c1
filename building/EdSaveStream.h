#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Edifex::Core::Saving {

class BaseEdSaveData;

/// The building save file's bytes: one stream of the published .NET remoting binary
/// format (MS-NRBF) whose root is an array of group records.
///
/// The writer has one canonical form: the header, the game's library, the root array,
/// then every object once, in the order it is first referred to, each later use by its
/// number. The reader takes only what such a file holds: these record kinds, these
/// classes with exactly these members, every object used once where its class is
/// expected (the shared empty text excepted), no count beyond the bytes left; anything
/// else is a damaged file.
class EdSaveStream {
public:
    /// The game's code library as the file names it.
    static constexpr const char* LibraryName =
        "Rolvex, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr const char* Namespace = "Edifex.Core.Saving.";

    /// The file of these records, in this order. Only group records can be written;
    /// any other kind is left out with an error in the log.
    static std::vector<uint8_t> Write(const std::vector<std::shared_ptr<BaseEdSaveData>>& records);
    /// The records of a file, in file order; nothing when the bytes are not such a
    /// file, with the reason (and where) in `error`.
    static std::optional<std::vector<std::shared_ptr<BaseEdSaveData>>> Read(
        std::span<const uint8_t> bytes, std::string& error);
};

}  // namespace Edifex::Core::Saving
