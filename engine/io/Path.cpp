/*
 * Works on path text alone and never asks the file system, so links are not resolved and files
 * need not exist. The name helpers build on GetFileName, which keeps dots in folder names from
 * being taken for extensions. Under puts the IsSafeRelative check in front of Combine.
 */
#include "engine/io/Path.h"

namespace engine {

std::string Path::Combine(std::string_view a, std::string_view b) {
    // "a" with "/x" gives "/x", "a/" with "b" gives "a/b", and "a" with "" gives "a" without a
    // trailing slash.
    if (a.empty() || (!b.empty() && b.front() == '/')) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

std::string Path::GetFileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Path::GetFileNameWithoutExtension(std::string_view path) {
    const std::string name = GetFileName(path);
    const auto dot = name.rfind('.');
    // The last dot decides, so "a.tar.gz" gives "a.tar". A leading dot belongs to the name:
    // ".config" has no extension.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string Path::GetExtension(std::string_view path) {
    const std::string name = GetFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

std::string Path::GetDirectoryName(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // Keeps the root for "/x"; an empty result would read as a bare name.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string Path::ChangeExtension(std::string_view path, std::string_view extension) {
    std::string out(path);
    const std::string ext = GetExtension(path);
    // Cuts the old extension by length: "a/b.txt" has 7 characters, less 4 leaves "a/b".
    out.resize(out.size() - ext.size());
    if (!extension.empty()) {
        if (extension.front() != '.') out += '.';
        out += extension;
    }
    return out;
}

bool Path::IsSafeRelative(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\\') != std::string_view::npos) return false;
    if (relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // start may equal the size after a trailing slash, as in "a/"; the last part is then empty and
    // passes.
    while (start <= relative.size()) {
        const auto slash = relative.find('/', start);
        const std::string_view part = relative.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Whole parts are compared, so "a..b" passes while "a/.." is refused.
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> Path::Under(std::string_view base, std::string_view relative,
                                       std::string* error) {
    // The check must come first, because Combine would drop the base for an absolute path.
    if (!IsSafeRelative(relative)) {
        if (error) {
            *error = "'" + std::string(relative) + "' is not a plain relative path below " +
                     std::string(base);
        }
        return std::nullopt;
    }
    return Combine(base, relative);
}

}  // namespace engine
