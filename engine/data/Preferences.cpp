#include "engine/data/Preferences.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/io/File.h"
#include "engine/io/JsonText.h"
#include "engine/io/Path.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Runtime.h"

namespace engine {
namespace {

using json = nlohmann::json;
using Value = std::variant<int, float, std::string>;

struct Store {
    std::mutex mutex;
    std::string path;  // empty: the default file
    bool loaded = false;
    bool dirty = false;
    bool keepOriginal = false;  // entries were dropped on reading: copy the file aside first
    std::map<std::string, Value, std::less<>> values;

    std::string File() const {
        return path.empty() ? Path::Combine(Application::persistentDataPath(), "Preferences.json")
                            : path;
    }
    /// Drops what is in memory, unsaved changes too; the file is read again on next use.
    void Forget() {
        loaded = false;
        dirty = false;
        keepOriginal = false;
        values.clear();
    }
};

Store& store() {
    static Store s;
    return s;
}

/// The first free name of "<file>.corrupt", "<file>.corrupt.2", "<file>.corrupt.3", …
/// so that every copy kept aside stays.
std::string AsideName(const std::string& file) {
    std::string name = file + ".corrupt";
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
        name = file + ".corrupt." + std::to_string(n);
    return name;
}

void SetAside(const std::string& file, const std::string& why) {
    // Keep the unreadable file for whoever wants to look at it; never write over it.
    const std::string aside = AsideName(file);
    std::string error;
    const bool moved = File::Move(file, aside, false, &error);
    Debug::LogError("Preferences file " + file + " is unreadable (" + why +
                    "); starting with no preferences" +
                    (moved ? "; the file was kept as " + aside : "; " + error));
}

/// Before a file that lost entries on reading is written again, its original is copied
/// aside. False (logged) when that failed: then the file is not written over.
bool KeepOriginal(Store& s) {
    if (!s.keepOriginal) return true;
    const std::string file = s.File();
    if (File::Exists(file)) {
        const std::string aside = AsideName(file);
        std::string error;
        if (!File::Copy(file, aside, false, &error)) {
            Debug::LogError("Preferences not saved: the original of " + file +
                            " couldn't be kept aside (" + error + ")");
            return false;
        }
        Debug::Log("Preferences file " + file +
                   " lost entries on reading; its original was kept as " + aside);
    }
    s.keepOriginal = false;
    return true;
}

/// One entry: {"int": n}, {"float": x} or {"string": "…"}; nothing when it holds none
/// of them, or a number its kind can't hold.
std::optional<Value> ReadEntry(const json& entry) {
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    const auto first = entry.begin();
    const std::string& kind = first.key();
    const json& v = first.value();
    if (kind == "int" && v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            if (v.get<uint64_t>() <= INT32_MAX) return static_cast<int>(v.get<uint64_t>());
        } else if (const auto i = v.get<int64_t>(); i >= INT32_MIN && i <= INT32_MAX) {
            return static_cast<int>(i);
        }
    } else if (kind == "float" && v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) <= std::numeric_limits<float>::max())
            return static_cast<float>(d);
    } else if (float f = 0;
               kind == "float" && v.is_string() && TextToFloat(v.get<std::string>(), f)) {
        return f;  // NaN and the infinities, which JSON numbers can't hold
    } else if (kind == "string" && v.is_string()) {
        return v.get<std::string>();
    }
    return std::nullopt;
}

void Load(Store& s) {
    if (s.loaded) return;
    s.loaded = true;
    s.values.clear();
    const std::string file = s.File();
    if (!File::Exists(file)) return;
    std::string error;
    auto text = File::ReadAllText(file, &error);
    if (!text) {
        Debug::LogError("Preferences file " + file + " can't be read: " + error);
        return;
    }
    std::optional<json> doc = JsonText::Parse(*text, error);
    if (!doc || !doc->is_object() || !doc->contains("entries") || !(*doc)["entries"].is_object()) {
        SetAside(file, doc ? "no \"entries\" object" : error);
        return;
    }
    for (const auto& [key, entry] : (*doc)["entries"].items()) {
        if (auto value = ReadEntry(entry)) {
            s.values[key] = std::move(*value);
            continue;
        }
        Debug::LogError("Preferences file " + file + ": key '" + key +
                        "' holds no int, float or string; dropped");
        s.dirty = true;
        s.keepOriginal = true;
    }
}

template <class T>
void Set(std::string_view key, T value) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Load(s);
    s.values[std::string(key)] = Value(std::move(value));
    s.dirty = true;
}

template <class T>
T Get(std::string_view key, T fallback) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}

}  // namespace

void Preferences::SetInt(std::string_view key, int value) {
    Set<int>(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    Set<float>(key, value);
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set<std::string>(key, std::string(value));
}
int Preferences::GetInt(std::string_view key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
float Preferences::GetFloat(std::string_view key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}

bool Preferences::HasKey(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Load(s);
    return s.values.contains(key);
}

void Preferences::DeleteKey(std::string_view key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Load(s);
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Preferences::DeleteAll() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Load(s);
    if (s.values.empty()) return;
    s.values.clear();
    s.dirty = true;
}

bool Preferences::Save() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.loaded || !s.dirty) return true;
    if (!KeepOriginal(s)) return false;
    json entries = json::object();
    for (const auto& [key, value] : s.values) {
        if (auto i = std::get_if<int>(&value)) {
            entries[key] = {{"int", *i}};
        } else if (auto f = std::get_if<float>(&value)) {
            // Stored through double, which reads back to the very same float.
            if (std::isfinite(*f)) {
                entries[key] = {{"float", static_cast<double>(*f)}};
            } else {
                entries[key] = {{"float", FloatToText(*f)}};
            }
        } else {
            entries[key] = {{"string", std::get<std::string>(value)}};
        }
    }
    const json doc = {{"version", 1}, {"entries", std::move(entries)}};
    std::string error;
    // Text that isn't valid UTF-8 is written with replacement characters, not refused.
    const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);
    if (!File::WriteAllText(s.File(), text, &error)) {
        Debug::LogError("Preferences not saved: " + error);
        return false;
    }
    s.dirty = false;
    return true;
}

void Preferences::SetFilePath(std::string path) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.path = std::move(path);
    s.Forget();
}

std::string Preferences::filePath() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.File();
}

void Preferences::Reload() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.Forget();
}

namespace {
[[maybe_unused]] const bool resetHook = Runtime::AddResetHook("Preferences", [] {
    // Unsaved values go: the next run reads the file again, as a fresh start does.
    Preferences::SetFilePath("");
});
}  // namespace

}  // namespace engine
