/*
 * Keeps a chest's slots registered for saving under a key, opens its window and drops its contents
 * when it is destroyed. Start registers the chest under ourName, or under its position when that
 * is empty; opening registers it if that has not happened yet. The entry in SaveGame::storages
 * then decides what OnDestroy may do: only the chest that owns its key drops its stacks and
 * removes the entry.
 */
#include "player/Storage.h"

#include "core/Utils.h"
#include "engine/base/Debug.h"
#include "engine/base/Time.h"
#include "engine/math/FloatText.h"
#include "engine/scene/Reflection.h"
#include "engine/scene/Transform.h"
#include "persistence/SaveGame.h"
#include "player/PlayerInventory.h"
#include "player/PlayerLook.h"
#include "ui/UIStorage.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(Storage, Inventory, size, ourName, pL, quitting, clickdelay);
ROLVEX_REFLECT(enableStorage, Behaviour, storageObj);

namespace {

constexpr float kOpenReach = 3;

}  // namespace

std::string Storage::PositionKey() const {
    const Vector3 p = transform()->position();
    return FloatToText(p.x) + FloatToText(p.y) + FloatToText(p.z);
}

bool Storage::IsRegistered() const {
    auto it = SaveGame::storages.find(ourName);
    return it != SaveGame::storages.end() && it->second.get() == this;
}

bool Storage::Register(bool warnWhenTaken) {
    // The key is stored back into ourName, so a chest that later moves keeps the key it first had.
    if (ourName.empty()) ourName = PositionKey();
    auto it = SaveGame::storages.find(ourName);
    // A key whose chest is gone is free again.
    if (it != SaveGame::storages.end() && it->second) {
        if (it->second.get() == this) return true;
        if (warnWhenTaken) {
            Debug::LogWarning("A Storage with name " + ourName +
                              " already exists. Use a different name for each Storage, "
                              "otherwise it won't be saved to the Database.");
        }
        return false;
    }
    Debug::Log("created key");
    SaveGame::storages[ourName] = this;
    // Reached only on a fresh registration: a chest already holding its key returned above, so its
    // contents survive later calls. A negative size gives no slots.
    slots.assign(static_cast<size_t>(size > 0 ? size : 0), ItemSlot{});
    return true;
}

void Storage::Start() {
    Register(true);
}

void Storage::OnMouseEnter() {
    isOver = true;
}

void Storage::OnMouseExit() {
    isOver = false;
}

void Storage::OnMouseUp() {
    if (!Utils::OpensByDoubleTap(
            isOver, [this] { return DoubleClick(); }, transform(), kOpenReach)) {
        return;
    }
    // A chest switched off at its start registers when first opened.
    Register(false);
    UIStorage* window = UIStorage::uii.get();
    if (!window) return;
    window->storage = this;
    window->storageLoc = transform()->position();
    window->open = true;
    window->Open();
}

bool Storage::DoubleClick() {
    return Utils::DoubleTap(clicked, clicktime, clickdelay, true);
}

void Storage::OnApplicationQuit() {
    quitting = true;
}

void Storage::OnDestroy() {
    // When the whole game is closing, nothing is dropped and the entry stays.
    if (quitting) return;
    if (UIStorage* window = UIStorage::uii.get()) window->open = false;
    if (PlayerLook::player) pL = PlayerLook::player->GetComponent<PlayerInventory>();
    const bool ours = IsRegistered();
    if (pL && ours) {
        const Vector3 here = transform()->position();
        // Slots past size are left out: with 30 slots and a size of 20 only the first 20 are
        // dropped.
        const size_t n = std::min(slots.size(), static_cast<size_t>(size > 0 ? size : 0));
        for (size_t i = 0; i < n; ++i) {
            ItemSlot& slot = slots[i];
            if (slot.empty()) continue;
            // A stack that found no place (no drop template) stays where it was.
            if (pL->DropItem3(slot.item, slot.amount, slot.location, here)) slot.amount = 0;
        }
    }
    // Only our own entry: another chest may hold the key.
    if (ours) SaveGame::storages.erase(ourName);
}

void enableStorage::Start() {
    // Replaces any link set beforehand with the chest on the same object, then switches it off.
    storageObj = GetComponent<Storage>();
    if (storageObj) storageObj->SetEnabled(false);
}
