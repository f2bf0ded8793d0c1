#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "persistence/ObjectPrint.h"

namespace engine {
class Component;
}
class LoadingInteraction;

/// The progress record of one save thread, shared by the thread and whoever started it.
struct SavingInteraction {
    /// 0 to 1 within each of the thread's three phases.
    std::atomic<float> Progress = 0;
    /// Set once the thread has written the file.
    std::atomic<bool> SaveState = false;
};

/// The world-state save: every scene object that carries the tag of one of the
/// `Patterns` is kept as a text record (name, pose, the fields of the components named
/// in `AllowedComponents`) in the store of DataFactory, one text per tag under
/// "Vaultiq_" + tag, and written to the world's file on a background thread. A
/// restore destroys the tagged objects and makes copies of the patterns from the
/// records.
///
/// Record of one object (the field entries of a component end with "|"):
///   Name Ⓓ (x, y, z) Ⓓ Type Ⓑ field Ⓐ Int32 Ⓐ 2 | ... Ⓑ ... Ⓓ rotation Ⓓ scale Ⓒ
/// Texts lose every separator character ("?" takes its place), names included.
class Vaultiq {
public:
    /// "|", "Ⓐ", "Ⓑ", "Ⓒ", "Ⓓ": field entries, inside an entry, component blocks,
    /// records, inside a record.
    static inline const std::array<std::string, 5> Separators = {"|", "\u24B6", "\u24B7", "\u24B8",
                                                                 "\u24B9"};

    /// Templates: their tags choose what is saved, their copies are what a restore makes.
    static inline std::vector<engine::Ref<engine::GameObject>> Patterns;
    /// Short type names of the components whose fields are saved.
    static inline std::vector<std::string> AllowedComponents;
    /// The snapshot of the last Save.
    static inline std::vector<ObjectPrint> Prints;
    /// The running (or last) save's progress; none before the first save.
    static inline std::shared_ptr<SavingInteraction> ThreadInteraction;
    /// The component that runs restores; made on first use.
    static inline engine::Ref<LoadingInteraction> Loading;

    /// A value read from a record: one of the six saved types.
    using Value = std::variant<std::string, bool, float, int, engine::Vector2, engine::Vector3>;

    // ---- records ----
    /// The map of the print's tag: every allowed component of the print with its fields
    /// of the six saved types.
    static ObjectMap GetObjectMap(const ObjectPrint& print,
                                  const std::vector<std::string>& allowedComponents);
    /// The records of one tag, one after the other.
    static std::string SerializeObjects(const std::vector<ObjectPrint>& prints,
                                        const ObjectMap& map);
    /// The component blocks of one print.
    static std::string GetObjectData(const ObjectPrint& print, const ObjectMap& map);
    /// One component block; an empty `requiredFields` writes every field caught.
    static std::string GetComponentData(const ComponentPrint& component,
                                        const std::vector<MapField>& requiredFields);
    /// Every separator character replaced by "?".
    static std::string CutSeparators(std::string_view text);
    /// Makes the objects stored under `key` as copies of `pattern`, at the scene's top
    /// level. A record that does not read is skipped (logged); the others still load.
    /// Returns how many objects were made.
    static int LoadObjects(const std::string& key, const engine::GameObject* pattern);
    /// Applies one block's field entries to a component; an entry that cannot be
    /// applied is logged and skipped.
    static void SetComponentData(engine::Component& component, std::string_view data);
    /// None for a text that does not read as the type, or a type other than the six.
    static std::optional<Value> ParseValue(std::string_view text, std::string_view typeName);

    // ---- saving and restoring ----
    static void SetPatterns(const std::vector<engine::Ref<engine::GameObject>>& objects);
    static void SetAllowedComponents(const std::vector<std::string>& names);
    /// Takes the snapshot and hands it to a new save thread; returns at once. A save
    /// still running is asked to stop and waited for first; it stops between its
    /// steps, never while it writes the file.
    static void Save();
    /// Destroys every tagged object, then saves.
    static void deletethem();
    /// Restores the world file's objects: the tagged objects are destroyed and made
    /// again from the records. A world file that cannot be read leaves the scene as it
    /// is (the file is copied aside).
    static void Load();
    /// The restore itself, from what the store holds.
    static void LoadingInRoutine();
    /// Deletes the current world's file.
    static void Delete();
    /// A save thread is running.
    static bool isSaving();
    /// The running save's progress; 0 when there is none.
    static float SavingProgress();
    /// Waits for a running save to finish (tests, shutdown).
    static void WaitForSave();

    /// Back to start-up values: stops a running save and waits for it.
    static void Reset();

private:
    static void SavePatternsInThread(std::vector<ObjectPrint> prints,
                                     std::vector<std::string> allowed, std::string file,
                                     std::shared_ptr<SavingInteraction> interaction,
                                     const std::stop_token& stop);
};
