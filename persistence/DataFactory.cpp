/*
 * Keeps one world's text keys and values in a shared map and moves them between that map and a
 * scrambled file per world. The typed setters and getters turn values into text and pass through
 * SetString and GetString. A save composes the map into one text, scrambles it, writes it and
 * empties the map, while a load does the reverse and copies an unreadable file aside. Folders are
 * filled in on first use, and world names are checked before they become paths. The shared state
 * is guarded by one recursive lock, so locked methods can call each other.
 */
#include "persistence/DataFactory.h"

#include <fmt/format.h>

#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/ValueTraits.h"

using namespace engine;

namespace {

// Being local to the function, the mutex is built on first use, whatever the order of static
// initialisation. It must be recursive: SaveData locks, then calls Init and GetFilePath, which
// lock again on the same thread, and a plain mutex would deadlock there.
std::recursive_mutex& StoreMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

const std::string kDefaultWorld = "DefaultWorld";
const std::string kDefaultSavesFolder = "Saves";

// The variable exists only for its initialiser, which registers the hook during static
// initialisation.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("DataFactory", [] { DataFactory::Reset(); });

std::string WorldFileName(const std::string& world) {
    // FileName is an ordinary string rather than a compile-time constant, hence fmt::runtime. A
    // world "Farm" gives "Farm.vaultiq".
    return fmt::format(fmt::runtime(DataFactory::FileName), world, DataFactory::FileExtension);
}

/// The saves folder of the game's own data, where shipped worlds may lie.
std::string ShippedSavesDirectory() {
    // SavesFolder is still empty until SetSavesDirectory has run, so the default is applied here
    // too.
    const std::string folder =
        DataFactory::SavesFolder.empty() ? kDefaultSavesFolder : DataFactory::SavesFolder;
    return Path::Combine(Application::dataPath(), folder);
}

/// A copy of an unreadable world file beside it: the next save replaces the file, and
/// what it held must not go with it. An identical copy already there is enough.
void BackUp(const std::string& file, const std::string& besides) {
    const auto bytes = File::ReadAllBytes(file);
    // Tries "Farm.vaultiq.bak", then "Farm.vaultiq.1.bak", "Farm.vaultiq.2.bak" and so on, up to
    // the first free name or an identical copy. A differing earlier copy is skipped, not
    // overwritten.
    for (int n = 0;; ++n) {
        const std::string copy = besides + (n == 0 ? ".bak" : "." + std::to_string(n) + ".bak");
        if (File::Exists(copy)) {
            // When the file itself could not be read there is nothing to compare, so the loop goes
            // on to a free name and logs the error without writing.
            if (bytes && File::ReadAllBytes(copy) == bytes) return;
            continue;
        }
        std::string error;
        bool ok = bytes ? File::WriteAllBytes(copy, *bytes, &error) : false;
        if (!bytes) error = "the file could not be read";
        if (ok) {
            Debug::LogWarning("The unreadable world file " + file + " was copied to " + copy);
        } else {
            Debug::LogError("The unreadable world file " + file +
                            " could not be copied aside: " + error);
        }
        return;
    }
}

}  // namespace

std::string DataFactory::WorldID() {
    return world_id.empty() ? kDefaultWorld : world_id;
}

std::unique_lock<std::recursive_mutex> DataFactory::Lock() {
    // The caller must keep the result in a named variable: a discarded lock is released at the end
    // of the statement.
    return std::unique_lock(StoreMutex());
}

void DataFactory::Init(const std::string& dataPath, const std::string& savesFolder) {
    SetSavesDirectory(dataPath, savesFolder);
    Directory::CreateDirectory(SavesDirectory);
}

void DataFactory::SetSavesDirectory(const std::string& dataPath, const std::string& savesFolder) {
    auto lock = Lock();
    // Under the persistent data folder: the application data folder is the game's own
    // and may not be writable (it is read for shipped worlds, see FindWorldFile).
    DataPath = dataPath.empty() ? Application::persistentDataPath() : dataPath;
    // Init and GetFilePath are called with DataPath and SavesFolder themselves, so folders chosen
    // earlier are kept and only empty ones get their defaults.
    SavesFolder = savesFolder.empty() ? kDefaultSavesFolder : savesFolder;
    SavesDirectory = Path::Combine(DataPath, SavesFolder);
}

bool DataFactory::IsAllowedWorldName(std::string_view world, std::string* why) {
    const auto fail = [&](const char* reason) {
        if (why) *why = "the world name '" + std::string(world) + "' " + reason;
        return false;
    };
    if (world.empty()) return fail("is empty");
    if (world == "." || world == "..") return fail("is not a name");
    for (const char c : world) {
        // Both separators are refused on every platform, so a world name means the same
        // everywhere.
        if (c == '/' || c == '\\') return fail("holds a folder separator");
        // Without the cast, where char is signed, the bytes of non-ASCII UTF-8 letters would be
        // negative and count as control characters: 0xC3 would be -61.
        if (static_cast<unsigned char>(c) < 0x20) return fail("holds a control character");
    }
    return true;
}

std::string DataFactory::GetFilePath(const std::string& world) {
    if (!IsAllowedWorldName(world)) return {};
    auto lock = Lock();
    // An empty SavesDirectory means that no folders have been set yet. This sets the paths but
    // does not create the folder; Init does that.
    if (SavesDirectory.empty()) SetSavesDirectory(DataPath, SavesFolder);
    return Path::Combine(DataPath, SavesFolder, WorldFileName(world));
}

std::string DataFactory::GetFilePath(const std::string& fileName, const std::string& folder) {
    auto lock = Lock();
    if (SavesDirectory.empty()) SetSavesDirectory(DataPath, SavesFolder);
    const auto path = Path::Under(DataPath, Path::Combine(folder, fileName));
    return path ? *path : std::string();
}

std::string DataFactory::FindWorldFile(const std::string& world) {
    const std::string path = GetFilePath(world);
    // A refused name stops here, so it is not looked up in the shipped folder either.
    if (path.empty()) return {};
    if (File::Exists(path)) return path;
    const std::string shipped = Path::Combine(ShippedSavesDirectory(), WorldFileName(world));
    return File::Exists(shipped) ? shipped : std::string();
}

bool DataFactory::HasSaves(const std::string& world) {
    return !FindWorldFile(world).empty();
}

bool DataFactory::SaveData() {
    auto lock = Lock();
    Init(DataPath, SavesFolder);
    const std::string path = GetFilePath(WorldID());
    // GetFilePath gives no reason for an empty path, so the name rule is run again to get the text
    // for the log.
    if (path.empty()) {
        std::string why;
        IsAllowedWorldName(WorldID(), &why);
        Debug::LogError("Save file error: " + why);
        return false;
    }
    return SaveData(path);
}

bool DataFactory::SaveData(const std::string& path) {
    // Held from composing to clearing. A key set by another thread in between would miss the file
    // and then be wiped by Clear.
    auto lock = Lock();
    std::string text = ComposeData(Data);
    Debug::Log("Save: " + text);
    text = Encrypt(text);
    Debug::Log("Save encrypt: " + text);
    // Returning before Clear is what keeps the keys for another try.
    if (!SaveFile(path, text)) return false;
    Loaded = true;
    Clear();
    return true;
}

DataFactory::LoadResult DataFactory::LoadData(const std::function<void(bool)>& onDone) {
    LoadResult result = LoadResult::Missing;
    {
        auto lock = Lock();
        Init(DataPath, SavesFolder);
        // Emptied before the search, so each outcome other than Read leaves an empty store and no
        // keys of the previous world.
        Clear();
        const std::string world = WorldID();
        if (const std::string path = FindWorldFile(world); !path.empty()) {
            const auto text = LoadFile(path, "");
            // An empty text means the read failed, while a text without a decoded form means its
            // content is damaged. The message below tells the two apart.
            const auto decoded = text ? Decrypt(*text) : std::nullopt;
            if (decoded) {
                Data = ParseData(*decoded);
                result = LoadResult::Read;
            } else {
                Debug::LogError("Save file error: the world file " + path + " " +
                                (text ? "is damaged" : "cannot be read"));
                // The copy goes beside the world's path in the saves folder even when the file
                // came from the shipped folder, which may not be writable.
                BackUp(path, GetFilePath(world));
                result = LoadResult::Unreadable;
            }
        } else if (!IsAllowedWorldName(world)) {
            // FindWorldFile also returns an empty path for a refused name. Checking the rule here
            // keeps that case from being reported as Missing.
            std::string why;
            IsAllowedWorldName(world, &why);
            Debug::LogError("Save file error: " + why);
            result = LoadResult::Unreadable;
        }
    }
    // Called after this method's own lock is released, so the callback doesn't run under it.
    if (onDone) onDone(result == LoadResult::Read);
    return result;
}

void DataFactory::Clear() {
    auto lock = Lock();
    Data.clear();
}

void DataFactory::Delete(const std::function<void(bool)>& onDone) {
    bool ok = true;
    {
        auto lock = Lock();
        Clear();
        const std::string path = GetFilePath(WorldID());
        std::string error;
        // Only the file in the saves folder is deleted, so a shipped world of the same name can
        // still be found afterwards. If deleting fails the world stays current, but the store is
        // already empty.
        if (!path.empty() && !File::Delete(path, &error)) {
            Debug::LogError(error);
            ok = false;
        } else {
            world_id.clear();
        }
    }
    if (onDone) onDone(ok);
}

void DataFactory::Rename(const std::string& newWorld, const std::function<void(bool)>& onDone) {
    bool ok = false;
    {
        auto lock = Lock();
        Init(DataPath, SavesFolder);
        std::string why;
        if (!IsAllowedWorldName(newWorld, &why)) {
            Debug::LogError("Save file error: " + why);
        } else {
            const std::string source = GetFilePath(WorldID());
            const std::string destination = GetFilePath(newWorld);
            std::string error;
            if (source == destination && File::Exists(source)) {
                ok = true;  // the world already has that name
            } else if (!source.empty() && File::Move(source, destination, false, &error)) {
                // A move leaves the store's keys untouched, unlike the SaveData branch below,
                // which empties the store once written.
                ok = true;
            } else if (File::Exists(destination)) {
                // The name is taken: both worlds stay as they are, and so does the choice.
                Debug::LogError(error);
            } else {
                // Nothing to move (a new world, or one only read from the game's data):
                // the store becomes the new world's file.
                const std::string previous = world_id;
                // SaveData takes its path from WorldID, so the new name must be set before the
                // call and put back if the write fails.
                world_id = newWorld;
                ok = SaveData();
                if (!ok) world_id = previous;
            }
            if (ok) world_id = newWorld;
        }
    }
    if (onDone) onDone(ok);
}

std::map<std::string, std::string> DataFactory::GetSaves() {
    std::string directory;
    {
        auto lock = Lock();
        Init(DataPath, SavesFolder);
        // Copied under the lock, so the folders can be listed without holding it.
        directory = SavesDirectory;
    }
    std::map<std::string, std::string> worlds;
    // The saves folder comes first and emplace keeps an existing entry, so a saved world wins over
    // a shipped one of the same name.
    for (const std::string& folder : {directory, ShippedSavesDirectory()}) {
        for (const std::string& file : Directory::GetFiles(folder)) {
            const std::string name = Path::GetFileName(file);
            if (name.find(".meta") != std::string::npos) continue;
            worlds.emplace(name.substr(0, name.find('.')), file);
        }
    }
    return worlds;
}

bool DataFactory::HasKay(const std::string& key) {
    auto lock = Lock();
    return Data.count(key) > 0;
}

void DataFactory::DeleteKey(const std::string& key) {
    auto lock = Lock();
    Data.erase(key);
}

void DataFactory::SetString(const std::string& key, std::string value) {
    auto lock = Lock();
    Data[key] = std::move(value);
}

std::string DataFactory::GetString(const std::string& key, const std::string& alt) {
    auto lock = Lock();
    const auto it = Data.find(key);
    return it == Data.end() ? alt : it->second;
}

namespace {

/// The stored text of `key` read as V, or `alt`.
template <class V>
V GetTyped(const std::string& key, const V& alt, bool (*read)(std::string_view, V&)) {
    // Tested apart from the read so that an absent key gives `alt` silently, while a stored text
    // that doesn't read is logged.
    if (!DataFactory::HasKay(key)) return alt;
    const std::string text = DataFactory::GetString(key);
    V value = alt;
    if (read(text, value)) return value;
    Debug::LogError("DataFactory: the value '" + text + "' of " + key + " does not read as " +
                    ValueTraits<V>::ShortName());
    // Returns `alt` rather than `value`, which a failed read may have changed.
    return alt;
}

/// "x|y|z" parts, empty parts dropped.
template <int N>
bool ReadBarVector(std::string_view text, float* out) {
    float parsed[N];
    int count = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const auto bar = text.find('|', start);
        const auto part = text.substr(start, bar == std::string_view::npos ? bar : bar - start);
        if (!part.empty()) {
            // The count is tested first, which keeps the write inside the array. With N = 3,
            // "1||2|3" reads as 1, 2, 3, while "1|2|3|4" fails here and "1|2" fails at the count
            // below.
            if (count == N || !TextToFloat(part, parsed[count])) return false;
            ++count;
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (count != N) return false;
    // `out` is written only once all N parts have been read.
    std::copy(parsed, parsed + N, out);
    return true;
}

}  // namespace

void DataFactory::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}
int DataFactory::GetInt(const std::string& key, int alt) {
    // The lambda captures nothing, so it converts to the function pointer GetTyped takes. Naming
    // the type explicitly is needed, as it could not be deduced from a lambda.
    return GetTyped<int>(
        key, alt, [](std::string_view t, int& v) { return ValueTraits<int>::FromText(v, t); });
}
void DataFactory::SetFloat(const std::string& key, float value) {
    SetString(key, FloatToText(value));
}
float DataFactory::GetFloat(const std::string& key, float alt) {
    return GetTyped<float>(
        key, alt, [](std::string_view t, float& v) { return ValueTraits<float>::FromText(v, t); });
}
void DataFactory::SetBool(const std::string& key, bool value) {
    SetString(key, ValueTraits<bool>::ToText(value));
}
bool DataFactory::GetBool(const std::string& key, bool alt) {
    return GetTyped<bool>(
        key, alt, [](std::string_view t, bool& v) { return ValueTraits<bool>::FromText(v, t); });
}
void DataFactory::SetVector3(const std::string& key, const Vector3& v) {
    SetString(key, FloatToText(v.x) + "|" + FloatToText(v.y) + "|" + FloatToText(v.z));
}
Vector3 DataFactory::GetVector3(const std::string& key, const Vector3& alt) {
    return GetTyped<Vector3>(key, alt, [](std::string_view t, Vector3& v) {
        float f[3];
        if (!ReadBarVector<3>(t, f)) return false;
        v = Vector3(f[0], f[1], f[2]);
        return true;
    });
}
void DataFactory::SetVector2(const std::string& key, const Vector2& v) {
    SetString(key, FloatToText(v.x) + "|" + FloatToText(v.y));
}
Vector2 DataFactory::GetVector2(const std::string& key, const Vector2& alt) {
    return GetTyped<Vector2>(key, alt, [](std::string_view t, Vector2& v) {
        float f[2];
        if (!ReadBarVector<2>(t, f)) return false;
        v = Vector2(f[0], f[1]);
        return true;
    });
}

std::string DataFactory::StringVector3(const Vector3& v) {
    // A form for text only: it holds no bars, so GetVector3 would not read it back.
    return "(" + FloatToText(v.x) + ", " + FloatToText(v.y) + ", " + FloatToText(v.z) + ")";
}

std::string DataFactory::StringVector2(const Vector2& v) {
    return "(" + FloatToText(v.x) + ", " + FloatToText(v.y) + ")";
}

bool DataFactory::SaveFile(const std::string& path, std::string_view text) {
    std::string error;
    if (!File::WriteAllText(path, text, &error)) {
        Debug::LogError("Save file error: " + error);
        return false;
    }
    Debug::Log("Save to: " + path);
    return true;
}

std::optional<std::string> DataFactory::LoadFile(const std::string& path, const std::string& alt) {
    if (!File::Exists(path)) return alt;
    return File::ReadAllText(path);
}

void DataFactory::Reset() {
    // Clearing SavesDirectory makes the next GetFilePath work out the default folders again. Files
    // on disk are not touched.
    auto lock = Lock();
    world_id.clear();
    Loaded = false;
    DataPath.clear();
    SavesFolder.clear();
    SavesDirectory.clear();
    Data.clear();
}
