/*
 * Reads whole files into memory and writes them by replacement. Both read methods share one
 * template, and both write methods share one function that fills a temporary file, flushes it and
 * renames it into place. Copy is a read followed by such a write, while Move and Delete act on the
 * file system directly. Filesystem calls report through an error_code and the POSIX calls through
 * errno; both end up as text in the caller's optional error string.
 */
#include "engine/io/File.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// text.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

std::string Reason(int err) {
    return std::strerror(err);
}

template <class Buffer>
std::optional<Buffer> ReadWhole(const std::string& path, std::string* error) {
    std::error_code ec;
    // Opening a folder as a stream can succeed on POSIX systems and fail only at the read, so
    // folders are turned away first with a clear reason.
    if (fs::is_directory(path, ec)) {
        Fail(error, "can't read " + path + ": it is a folder");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Fail(error, "can't read " + path + ": " + Reason(errno));
        return std::nullopt;
    }
    Buffer data;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // An empty file skips the read and comes back as an empty buffer, which callers can tell from
    // the nullopt of a failure.
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(data.data()), size);
    }
    // The count catches a file that shrank after its size was taken: with size 100 and 60 bytes
    // delivered, the read fails instead of returning a buffer that ends in 40 zero bytes.
    if (in.bad() || (size > 0 && in.gcount() != size)) {
        Fail(error, "can't read " + path + ": read stopped early");
        return std::nullopt;
    }
    return data;
}

bool WriteAtomically(const std::string& path, const void* data, size_t size, std::string* error) {
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return Fail(error, "can't create the folder of " + path + ": " + ec.message());
    }
    // The process id separates processes and the counter separates calls within one, so threads
    // writing the same path at once get different temporary files.
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "can't write " + path + ": " + Reason(errno));
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        // write may take less than it was offered: if it accepts 6 of 10 bytes, p moves on by 6
        // and left drops to 4. A call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close and unlink may overwrite errno, so the reason is saved before the cleanup.
            const int err = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(error, "can't write " + path + ": " + Reason(err));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The contents must be on disk before the rename; otherwise a crash could leave the target's
    // name on a file whose data never arrived.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "can't write " + path + ": " + Reason(err));
    }
    // Replaces an existing file in one step. A folder at `path` makes it fail, and then the
    // temporary file is removed.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "can't replace " + path + ": " + Reason(err));
    }
    // The rename itself reaches the disk once the folder is flushed; best effort.
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

bool File::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::string> File::ReadAllText(const std::string& path, std::string* error) {
    return ReadWhole<std::string>(path, error);
}

std::optional<std::vector<uint8_t>> File::ReadAllBytes(const std::string& path,
                                                       std::string* error) {
    return ReadWhole<std::vector<uint8_t>>(path, error);
}

bool File::WriteAllText(const std::string& path, std::string_view text, std::string* error) {
    return WriteAtomically(path, text.data(), text.size(), error);
}

bool File::WriteAllBytes(const std::string& path, std::span<const uint8_t> bytes,
                         std::string* error) {
    return WriteAtomically(path, bytes.data(), bytes.size(), error);
}

bool File::Delete(const std::string& path, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return Fail(error, "can't delete " + path + ": it is a folder");
    // A missing file makes remove return false without setting ec, so deleting twice succeeds.
    fs::remove(path, ec);
    if (ec) return Fail(error, "can't delete " + path + ": " + ec.message());
    return true;
}

bool File::Move(const std::string& from, const std::string& to, bool overwrite,
                std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return Fail(error, "can't move " + from + ": no such file");
    // rename replaces an existing file without asking, so the refusal has to come before it.
    if (!overwrite && fs::exists(to, ec))
        return Fail(error, "can't move " + from + " to " + to + ": the target exists");
    fs::rename(from, to, ec);
    if (ec) return Fail(error, "can't move " + from + " to " + to + ": " + ec.message());
    return true;
}

bool File::Copy(const std::string& from, const std::string& to, bool overwrite,
                std::string* error) {
    // Reading first means that a missing source, or one that is a folder, fails with the read's
    // own reason before the target is touched. The whole file is held in memory meanwhile.
    auto data = ReadAllBytes(from, error);
    if (!data) return false;
    std::error_code ec;
    if (!overwrite && fs::exists(to, ec))
        return Fail(error, "can't copy " + from + " to " + to + ": the target exists");
    return WriteAllBytes(to, *data, error);
}

}  // namespace engine
