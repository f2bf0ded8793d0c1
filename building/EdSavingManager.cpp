/*
 * Moves the buildings of the open scenes to and from the save file. Saving gathers one record from
 * each saved item, sorts them, turns them into bytes and writes the file. Loading parses all the
 * bytes before any record builds something, so damaged data leaves the scene untouched. The file
 * and external data share LoadRecords, which also moves the building counter on. The switch,
 * folder and name are read from EdSettings at each call, while isLoading and the two events are
 * shared static state.
 */
#include "building/EdSavingManager.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "building/BaseBuilding.h"
#include "building/BaseEdSaveData.h"
#include "building/EdSaveStream.h"
#include "building/EdSavedItem.h"
#include "building/EdSettings.h"
#include "engine/base/Debug.h"
#include "engine/data/Application.h"
#include "engine/data/SceneManager.h"
#include "engine/io/File.h"
#include "engine/scene/Runtime.h"

using namespace engine;
using Edifex::Core::Saving::BuildingGroupSaveData;
using Edifex::Core::Saving::EdSavedItem;
using Edifex::Core::Saving::EdSaveStream;

namespace {

/// Objects DestoryDataOnCurrentScene has sent off live until the end of the frame,
/// but are no longer part of what is saved.
bool IsSentOff(const GameObject* go) {
    // The mark may sit on an ancestor alone, so the whole parent chain is checked.
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        if (Runtime::Get().DestroyDue(t->gameObject())) return true;
    }
    return false;
}

/// The first number above every building number in the records, or INT_MIN when
/// there is none.
int NextFreeUid(const EdSavingManager::Records& records) {
    int next = INT_MIN;
    for (const auto& r : records) {
        const auto* group = dynamic_cast<const BuildingGroupSaveData*>(r.get());
        if (!group) continue;
        for (const auto& b : group->buildingsData) {
            // INT_MAX is skipped because adding one to it would overflow. Numbers 3, 7 and -5 give
            // 8.
            if (b.uniqueID < INT_MAX) next = std::max(next, b.uniqueID + 1);
        }
    }
    return next;
}

// Registers the reset during static initialization; the constant exists just to run that call.
[[maybe_unused]] const bool resetHook =
    Runtime::AddResetHook("EdSavingManager", [] { EdSavingManager::Reset(); });

}  // namespace

bool EdSavingManager::enabled() {
    return EdSettings::instance().EdSavingEnabled;
}

void EdSavingManager::SetEnabled(bool value) {
    EdSettings::instance().EdSavingEnabled = value;
}

std::string EdSavingManager::dataPath() {
    return folderPath() + "/" + fileName() + "." + fileFormat;
}

std::string EdSavingManager::folderPath() {
    return EdSettings::instance().EdSavingPathType == SavingPathType::Data
               ? Application::dataPath()
               : Application::persistentDataPath();
}

std::string EdSavingManager::fileName() {
    const EdSettings& settings = EdSettings::instance();
    std::string name = settings.EdSavingFileName;
    if (settings.EdSavingUniqueSceneSave) {
        const Scene* scene = SceneManager::GetActiveScene();
        // Base name "EdifexData" and scene "Harbor" give "EdifexData Harbor". Without an active
        // scene the space is still added.
        name += " " + (scene ? scene->name() : std::string());
    }
    return name;
}

void EdSavingManager::SetFileName(std::string value) {
    EdSettings::instance().EdSavingFileName = std::move(value);
}

bool EdSavingManager::Save() {
    if (!enabled()) return false;
    const std::vector<uint8_t> bytes = Serialize();
    // Written beside the old file and renamed over it: a failed or cut-off save leaves
    // the last good one.
    std::string error;
    if (!File::WriteAllBytes(dataPath(), bytes, &error)) {
        Debug::LogError("--- Edifex : Saving FAILED --- " + error);
        return false;
    }
    Debug::Log("--- Edifex Succesfully Saved data! ---");
    OnSavingProcessComplete();
    return true;
}

bool EdSavingManager::Load() {
    if (!enabled()) return false;
    const std::string path = dataPath();
    if (!File::Exists(path)) {
        // A missing file is the normal state before the first save, so it counts as success and
        // the completion event is still raised for those waiting on it.
        Debug::LogWarning("--- Edifex : File path does not exist. Loading FAILED. ---");
        OnLoadingProcessComplete();
        return true;
    }
    std::string error;
    const auto bytes = File::ReadAllBytes(path, &error);
    if (!bytes) {
        // Unreadable is not damaged: the file stays where it is for the next try.
        Debug::LogError("--- Edifex : Loading FAILED --- " + error);
        return false;
    }
    const auto records = DeserializeStream(*bytes, &error);
    if (!records) {
        Debug::LogError("--- Edifex : Saving file is corrupted, Removing saving file ---/n" +
                        error);
        // Kept aside rather than deleted, so nothing the player built is thrown away.
        const std::string aside = CorruptFilePath(path);
        std::string moveError;
        // The outcome of the move changes only what is logged. Load returns false either way and
        // raises no completion event.
        if (File::Move(path, aside, false, &moveError)) {
            Debug::LogWarning("--- Edifex : the damaged file is kept as " + aside + " ---");
        } else {
            Debug::LogError("--- Edifex : the damaged file could not be moved aside: " + moveError +
                            " ---");
        }
        return false;
    }
    // isLoading is already false again when this returns, so listeners of the event below can
    // batch.
    LoadRecords(*records, true);
    Debug::Log("--- Edifex Succesfully Loaded data ---");
    OnLoadingProcessComplete();
    return true;
}

// Loads each record in the given order and then lifts the building counter. With saved numbers up
// to 41 and a counter at 3, the next building gets 42. Without any buildings NextFreeUid gives
// INT_MIN and the counter stays as it is.
void EdSavingManager::LoadRecords(const Records& records, bool asSaveFile) {
    // Only the save file's load holds batching back: the groups batch once it is done.
    struct Loading {
        bool on;
        explicit Loading(bool value) : on(value) {
            if (on) isLoading = true;
        }
        // The destructor clears the flag even when something other than a std::exception leaves
        // the loop below.
        ~Loading() {
            if (on) isLoading = false;
        }
    } loading(asSaveFile);
    for (const auto& record : records) {
        // Caught per record, so one failing group does not keep the rest from loading.
        try {
            record->Load(record.get());
        } catch (const std::exception& e) {
            Debug::LogError(std::string("--- Edifex : a building group could not be loaded: ") +
                            e.what() + " ---");
        }
    }
    // The counter only advanced once per building loaded; move it past the saved
    // numbers so a new building never takes one of theirs.
    BaseBuilding::globalCount = std::max(BaseBuilding::globalCount, NextFreeUid(records));
}

void EdSavingManager::DestoryDataOnCurrentScene() {
    // Objects are collected first and destroyed in a second pass. The references let that pass
    // skip an object that has gone in the meantime.
    std::vector<Ref<GameObject>> carriers;
    for (Behaviour* b : FindObjectsOfType<Behaviour>()) {
        GameObject* go = b->gameObject();
        if (go->GetComponents<EdSavedItem>().empty()) continue;
        // An object turns up once for each of its behaviours, but must be listed once.
        if (std::find(carriers.begin(), carriers.end(), go) == carriers.end())
            carriers.emplace_back(go);
    }
    for (const auto& go : carriers) {
        if (go) Object::Destroy(go.get());
    }
}

EdSavingManager::Records EdSavingManager::ReturnSaveData() {
    Records records;
    // Each behaviour leads to all saved items on its object, so with three behaviours the same
    // item is met three times. This list makes sure its Save runs once.
    std::vector<const EdSavedItem*> seen;
    for (Behaviour* b : FindObjectsOfType<Behaviour>()) {
        GameObject* go = b->gameObject();
        if (IsSentOff(go)) continue;
        for (EdSavedItem* item : go->GetComponents<EdSavedItem>()) {
            if (std::find(seen.begin(), seen.end(), item) != seen.end()) continue;
            seen.push_back(item);
            std::shared_ptr<BaseEdSaveData> record = item->Save();
            // Items may return no record or share one; nulls are dropped and a shared record is
            // kept once.
            if (record && std::find(records.begin(), records.end(), record) == records.end())
                records.push_back(std::move(record));
        }
    }
    // Lower priorities come first, and so are loaded first. The stable sort keeps scene order
    // among equals.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a->priority() < b->priority(); });
    return records;
}

std::vector<uint8_t> EdSavingManager::Serialize() {
    return EdSaveStream::Write(ReturnSaveData());
}

std::optional<EdSavingManager::Records> EdSavingManager::DeserializeStream(
    std::span<const uint8_t> bytes, std::string* error) {
    std::string reason;
    auto records = EdSaveStream::Read(bytes, reason);
    // `error` is written only on failure and stays untouched on success.
    if (!records && error) *error = reason;
    return records;
}

// Works without the file and without asking enabled(). It raises no completion event and leaves
// isLoading alone, so batching is not held back.
bool EdSavingManager::LoadExternalData(std::span<const uint8_t> bytes) {
    std::string error;
    const auto records = DeserializeStream(bytes, &error);
    if (!records) {
        Debug::LogError("--- Edifex : the building data is corrupted --- " + error);
        return false;
    }
    LoadRecords(*records, false);
    return true;
}

std::string EdSavingManager::CorruptFilePath(const std::string& path) {
    const std::string base = path + ".corrupt";
    if (!File::Exists(base)) return base;
    // With "x.bin.corrupt" and "x.bin.corrupt.1" taken, the result is "x.bin.corrupt.2". The name
    // is only found here, not reserved.
    for (int n = 1;; ++n) {
        std::string candidate = base + "." + std::to_string(n);
        if (!File::Exists(candidate)) return candidate;
    }
}

void EdSavingManager::Reset() {
    isLoading = false;
    OnSavingProcessComplete.Clear();
    OnLoadingProcessComplete.Clear();
}
