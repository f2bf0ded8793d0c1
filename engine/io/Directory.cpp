/*
 * Folder operations on top of std::filesystem. The error_code overloads are used, so a filesystem
 * failure comes back as false, with a message where the caller passed an error string, or as an
 * empty or shortened list instead of an exception. The two listing functions filter entry names
 * through MatchesPattern and return sorted paths.
 */
#include "engine/io/Directory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
// Returns false so callers can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}
}  // namespace

bool Directory::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Directory::CreateDirectory(const std::string& path, std::string* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) return Fail(error, "can't create the folder " + path + ": " + ec.message());
    // An existing folder is no error for create_directories, so the result is checked once more
    // before reporting success.
    if (!fs::is_directory(path, ec)) return Fail(error, "can't create the folder " + path);
    return true;
}

bool Directory::Delete(const std::string& path, bool recursive, std::string* error) {
    std::error_code ec;
    // A folder that is already gone counts as deleted.
    if (!fs::exists(path, ec)) return true;
    if (!fs::is_directory(path, ec)) return Fail(error, "can't delete " + path + ": not a folder");
    if (recursive) {
        fs::remove_all(path, ec);
    } else {
        // Fails with an error if the folder still has contents.
        fs::remove(path, ec);
    }
    if (ec) return Fail(error, "can't delete the folder " + path + ": " + ec.message());
    return true;
}

bool Directory::Move(const std::string& from, const std::string& to, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return Fail(error, "can't move " + from + ": no such folder");
    // Checked first because a rename may replace an existing empty folder on some platforms.
    if (fs::exists(to, ec)) return Fail(error, "can't move " + from + " to " + to + ": it exists");
    fs::rename(from, to, ec);
    if (ec) return Fail(error, "can't move " + from + " to " + to + ": " + ec.message());
    return true;
}

bool Directory::MatchesPattern(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtrack point for the last '*'.
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // Let the last '*' swallow one more character and retry from there. For "a.txt.txt"
            // against "*.txt", the first ".txt" uses up the pattern too early, and retries go on
            // until the second one fits.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "log" fits "log*"; any other leftover, as in "log?", fails.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> Directory::GetFiles(const std::string& path, std::string_view pattern,
                                             bool recursive) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return out;
    auto consider = [&](const fs::directory_entry& e) {
        // A separate code, so one unreadable entry is skipped without ending the loops below,
        // which stop on ec.
        std::error_code ec2;
        if (e.is_regular_file(ec2) && MatchesPattern(e.path().filename().string(), pattern))
            out.push_back(e.path().string());
    };
    if (recursive) {
        for (auto it = fs::recursive_directory_iterator(path, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            consider(*it);
    } else {
        for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
             it.increment(ec))
            consider(*it);
    }
    // Directory iteration order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Directory::GetDirectories(const std::string& path,
                                                   std::string_view pattern) {
    std::vector<std::string> out;
    std::error_code ec;
    // A missing folder sets ec, so the loop never runs and the list stays empty.
    for (auto it = fs::directory_iterator(path, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2) && MatchesPattern(it->path().filename().string(), pattern))
            out.push_back(it->path().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
