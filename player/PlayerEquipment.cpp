/*
 * Keeps the player's worn and held items in step with what is shown and turns an attack press into
 * the use of the right-hand item. A press passes from AttackButton through TryUseItem and UseItem
 * to OnUsedItem, and each stage can stop it. Stack moves and drops change the amounts in the slots
 * first and then call RefreshAll, which rebuilds models, textures, the cape and the bow crosshair
 * from the slots. The shared state is the pair of parallel tables slots and slotInfo, matched by
 * index. Sibling links must be in place before the first refresh, so that refresh runs in Start.
 */
#include "player/PlayerEquipment.h"

#include <cassert>

#include "core/Endurance.h"
#include "core/EquipmentItem.h"
#include "core/Health.h"
#include "core/Inventory.h"
#include "core/Utils.h"
#include "core/WeaponItem.h"
#include "core/chatBox.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Debug.h"
#include "engine/base/Random.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/math/FloatText.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"
#include "player/Player.h"
#include "player/PlayerLook.h"
#include "player/PlayerMountUsage.h"
#include "player/PlayerMovement.h"
#include "ui/UIHud.h"
#include "world/ItemDrop.h"
#include "world/resourceDrop.h"

using namespace engine;
using RolvexUtils::Utils;

ROLVEX_REFLECT(EquipmentInfo, void, requiredCategory, location, location2, materialRef,
               defaultItem);
// The found links (pL, uiH, endurance, inventor), skinBones and usageEndTime are
// run-time state.
ROLVEX_REFLECT(PlayerEquipment, Equipment, animator, movement, look, audioSource, audClips,
               audClips2, audClips3, avatarCam, avatarcameraHome, emptyTexture, pantsBaseTexture,
               capeMaterial, slotInfo, hands, pLaCrosshair);

namespace {

// Case-sensitive substring test: "Longbow" contains "bow" but not "Bow". Item names therefore
// steer animations, the cape and the crosshair.
bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// The pointer drop lands a little above what the pointer hits, and only near the player.
constexpr float kPointerDropRaise = 0.5f;
constexpr float kPointerDropReach = 6;

}  // namespace

PlayerEquipment::PlayerEquipment() {
    // The order gives the slot indices, since slots[i] is described by slotInfo[i]: LeftHand is 0,
    // Ammo is 3, RightHand is 4 and Gloves is 10. TryUseItem also treats index 0 specially, so
    // reordering this list changes how attacks fire.
    for (const char* category : {"LeftHand", "Head", "Chest", "Ammo", "RightHand", "Legs", "Feet",
                                 "Shoulders", "Belt", "Capes", "Gloves"}) {
        EquipmentInfo info;
        info.requiredCategory = category;
        slotInfo.push_back(info);
    }
}

void PlayerEquipment::LinkSiblings() {
    // Only unset links are filled, so links assigned beforehand survive and the second call from
    // Start is harmless.
    if (!animator) animator = GetComponent<Animator>();
    if (!movement) movement = GetComponent<PlayerMovement>();
    if (!look) look = GetComponent<PlayerLook>();
    if (!audioSource) audioSource = GetComponent<AudioSource>();
    if (!health) health = GetComponent<Health>();
    if (!inventory) inventory = GetComponent<Inventory>();
}

void PlayerEquipment::Awake() {
    LinkSiblings();

    // A refresh destroys whatever hangs at a hand, so anything put there by hand goes.
    const std::pair<Transform*, const char*> handPoints[] = {
        {leftHandLocation(), "leftHandLocation"}, {rightHandLocation(), "rightHandLocation"}};
    // This only warns. It looks at the two hand points, although RefreshLocation clears the
    // attachment points of the other slots in the same way.
    for (const auto& [point, what] : handPoints) {
        if (point && point->childCount() > 0)
            Debug::LogWarning(gameObject()->name() + " PlayerEquipment." + what +
                              " should have no children, otherwise they will be destroyed.");
    }
}

void PlayerEquipment::Start() {
    // Components added after this one woke are there by now.
    LinkSiblings();
    pL = GetComponent<Player>();
    // Refreshing needs the links above: checkIfBow writes to look, and animated models take their
    // controller from animator.
    RefreshAll();
}

void PlayerEquipment::DeclareMessages(MessageTable& t) const {
    // The base class registers its own messages first; without this call they would be missing
    // from the table.
    Equipment::DeclareMessages(t);
    t.On("OnDragAndDrop_InventorySlot_EquipmentSlot",
         &PlayerEquipment::OnDragAndDrop_InventorySlot_EquipmentSlot);
    t.On("OnDragAndDrop_EquipmentSlot_InventorySlot",
         &PlayerEquipment::OnDragAndDrop_EquipmentSlot_InventorySlot);
    t.On("OnDragAndClear_EquipmentSlot", &PlayerEquipment::OnDragAndClear_EquipmentSlot);
    t.On("AttackButton", &PlayerEquipment::AttackButton);
    t.On("playHurt", &PlayerEquipment::playHurt);
    t.On("playDead", &PlayerEquipment::playDead);
    t.On("OnDeath", &PlayerEquipment::OnDeath);
    t.On("OnRespawn", &PlayerEquipment::OnRespawn);
}

// ---- look-ups ----

Transform* PlayerEquipment::LocationOf(const std::string& category) const {
    // An unknown category gives -1, which must be caught before the cast to size_t turns it into a
    // huge index.
    const int i = GetEquipmentTypeIndex(category);
    return i == -1 ? nullptr : slotInfo[static_cast<size_t>(i)].location.get();
}

Transform* PlayerEquipment::leftHandLocation() const {
    return LocationOf("LeftHand");
}

Transform* PlayerEquipment::rightHandLocation() const {
    return LocationOf("RightHand");
}

int PlayerEquipment::GetEquipmentTypeIndex(const std::string& category) const {
    // The match is exact and the first one wins, so a second definition with the same category
    // can't be reached by name.
    for (size_t i = 0; i < slotInfo.size(); ++i) {
        if (slotInfo[i].requiredCategory == category) return static_cast<int>(i);
    }
    return -1;
}

UsableItem* PlayerEquipment::GetUsableItemOrHands(int index) const {
    // A negative index is a caller's mistake, while one past the end is tolerated below. Callers
    // holding the result of GetEquipmentTypeIndex must rule out -1 first.
    assert(index >= 0);
    // A table longer than the slot list (a save from a smaller table) reads as empty.
    if (index < static_cast<int>(slots.size()) && !slots[static_cast<size_t>(index)].empty())
        return dynamic_cast<UsableItem*>(&slots[static_cast<size_t>(index)].item.data());
    // Reached for an empty slot and for an index beyond the slots. A held item that isn't usable
    // has already answered null above and doesn't fall back to the hands.
    return hands.get();
}

UsableItem* PlayerEquipment::UsableItemOrHandsOf(const std::string& category) const {
    const int i = GetEquipmentTypeIndex(category);
    return i == -1 ? nullptr : GetUsableItemOrHands(i);
}

UsableItem* PlayerEquipment::GetCurrentUsableItemOrHands() const {
    return UsableItemOrHandsOf("RightHand");
}

UsableItem* PlayerEquipment::GetLeftCurrentUsableItemOrHands() const {
    return UsableItemOrHandsOf("LeftHand");
}

// ---- helpers ----

bool PlayerEquipment::Alive() const {
    // A player without a Health component counts as dead, which blocks attacks and the swap, merge
    // and drag operations.
    return health && health->current() > 0;
}

Inventory* PlayerEquipment::Bag() {
    // The bag of PlayerLook::player is preferred, and this object's own inventory is the fallback.
    // Whichever is found is kept in inventor, so a fallback taken early stays in use even if
    // PlayerLook::player is set later.
    if (!inventor && PlayerLook::player) inventor = PlayerLook::player->GetComponent<Inventory>();
    if (!inventor) inventor = inventory;
    return inventor.get();
}

bool PlayerEquipment::ValidBagSlot(int index) {
    Inventory* bag = Bag();
    return bag && index >= 0 && index < static_cast<int>(bag->slots.size());
}

int PlayerEquipment::Roll() const {
    // The upper bound is exclusive, so a test such as Roll() > 45 passes for 46 to 99, which is 54
    // draws in 100.
    return percentRoll ? percentRoll() : Random::Range(0, 100);
}

void PlayerEquipment::PlayOnce(AudioClip* clip) const {
    if (clip && audioSource) audioSource->PlayOneShot(clip);
}

void PlayerEquipment::PlayOneOf(const std::vector<Ref<AudioClip>>& clips) const {
    // The list must not be empty, because the drawn index is used unchecked; callers test that
    // first. With three clips the index is 0, 1 or 2.
    PlayOnce(clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))].get());
}

void PlayerEquipment::Trigger(const char* name) const {
    if (animator) animator->SetTrigger(name);
}

Quaternion PlayerEquipment::PlayerRotation() const {
    return transform()->rotation();
}

Vector3 PlayerEquipment::PlayerPosition() const {
    return transform()->position();
}

// ---- the attack road ----

void PlayerEquipment::AttackButton() {
    if (!uiH) uiH = UIHud::Find();
    // Without a movement component the player counts as idle, so neither the mounted nor the
    // stunned rule applies.
    const MoveState state = movement ? movement->state : MoveState::IDLE;
    // Attacking from the saddle asks to get down, and the same press still strikes.
    if (state == MoveState::MOUNTED && PlayerLook::player) {
        // The request is made ahead of the checks below, so it stands even when one of them stops
        // the strike.
        if (auto* mountUsage = PlayerLook::player->GetComponent<PlayerMountUsage>())
            mountUsage->dismount = true;
    }
    if (state == MoveState::STUNNED || (uiH && uiH->dodging) || !Alive() ||
        PlayerMovement::castPro || PlayerMovement::pickingUp || (look && look->IsFreeLooking()))
        return;
    // The same category look-up runs inside GetCurrentUsableItemOrHands, so the item and the index
    // passed on belong to the same slot.
    const int rightHand = GetEquipmentTypeIndex("RightHand");
    if (rightHand == -1) return;
    TryUseItem(GetCurrentUsableItemOrHands(), rightHand);
}

void PlayerEquipment::TryUseItem(UsableItem* itemData, int slotIndex) {
    if (!itemData) return;
    const bool primaryDown = Input::GetMouseButtonDown(0);
    const bool secondaryUp = Input::GetMouseButtonUp(1);
    // An item that doesn't keep firing while held gets through only in the frame of a primary
    // press or a secondary release.
    if (!itemData->keepUsingWhileButtonDown && !primaryDown && !secondaryUp) return;

    const Vector3 lookAt = look ? look->lookPositionRaycasted() : PlayerPosition();
    switch (itemData->CanUse(*this, slotIndex, lookAt)) {
        case Usability::Empty:
            // Tied to the press itself, so holding the button on an empty item doesn't repeat the
            // sound every frame.
            if (primaryDown) PlayOnce(itemData->emptySound.get());
            break;
        case Usability::Usable:
            // Releasing the secondary button (the bow's aim) fires only from slot 0 and
            // only outside simple shooting; a press fires the held item.
            if (secondaryUp) {
                if (slotIndex == 0 && !itemData->simpleShootMode) UseItem(0, lookAt);
            } else if (itemData->simpleShootMode || slotIndex != 0) {
                // With the default table a press for the right hand arrives as index 4 and fires
                // at once. A press for slot 0 outside simple shooting matches neither branch and
                // does nothing until the release.
                UseItem(slotIndex, lookAt);
            }
            break;
        case Usability::Cooldown:
        case Usability::Never:
            break;
    }
}

void PlayerEquipment::UseItem(int index, const Vector3& lookAt) {
    // ValidSlot comes first because the look-up below asserts on negative indices.
    if (!ValidSlot(index) || !Alive()) return;
    UsableItem* item = GetUsableItemOrHands(index);
    if (!item) return;
    // The second CanUse call covers direct callers and a state that changed since TryUseItem
    // asked. Use runs before OnUsedItem, so the new cooldown can't get in the way of the use it
    // belongs to.
    if (item->CanUse(*this, index, lookAt) == Usability::Usable) {
        item->Use(*this, index, lookAt);
        OnUsedItem(*item, lookAt);
    } else {
        Debug::LogWarning("UseItem rejected for: " + gameObject()->name() +
                          " item=" + item->name() + "@" + FloatToText(Time::time));
    }
}

void PlayerEquipment::OnUsedItem(UsableItem& itemData, const Vector3& lookAt) {
    usageEndTime = static_cast<double>(Time::time + itemData.cooldown);
    if (!endurance) endurance = GetComponent<Endurance>();
    // Each use costs a flat 2 endurance, bare hands included, whatever the item. Nothing here
    // refuses a use for lack of endurance.
    if (endurance) endurance->SetCurrent(endurance->current() - 2);
    itemData.OnUsed(*this, lookAt);

    const std::string& name = itemData.name();
    // Bows have their own draw and release; no swing sound or swing variant.
    if (Contains(name, "Bow")) {
        Trigger("UPPERBODY_USED");
        return;
    }
    // The clip test comes first, so an object without swing sounds draws no number here. Tests
    // that script percentRoll must count on that: a sword takes two draws with clips and one
    // without.
    if (!audClips.empty() && Roll() > 45) PlayOneOf(audClips);
    if (Contains(name, "Sword")) {
        const int r = Roll();
        // This draw is separate from the one for the sound. 76 to 99 gives the first swing (24 in
        // 100), 46 to 75 the second (30) and 0 to 45 the third (46). For example, 75 still plays
        // UPPERBODY_USED2.
        Trigger(r > 75 ? "UPPERBODY_USED" : r > 45 ? "UPPERBODY_USED2" : "UPPERBODY_USED3");
    } else {
        Trigger("UPPERBODY_USED");
    }
}

void PlayerEquipment::playHurt() {
    // Passes for 66 to 99, so about one hurt in three is heard. The death sound has no such draw
    // and plays whenever there are clips.
    if (!audClips2.empty() && Roll() > 65) PlayOneOf(audClips2);
}

void PlayerEquipment::playDead() {
    if (!audClips3.empty()) PlayOneOf(audClips3);
}

// ---- bag and equipment ----

void PlayerEquipment::SwapInventoryEquip(int inventoryIndex, int equipmentIndex) {
    if (!Alive() || !ValidBagSlot(inventoryIndex) || !ValidSlot(equipmentIndex)) return;
    Inventory* bag = Bag();
    const ItemSlot& bagSlot = bag->slots[static_cast<size_t>(inventoryIndex)];
    // An empty bag slot skips the equip checks, which makes the swap a plain unequip.
    if (!bagSlot.empty()) {
        auto* item = dynamic_cast<EquipmentItem*>(&bagSlot.item.data());
        // The cast also refuses bag items that aren't equipment. Returning here leaves both slots
        // untouched.
        if (!item || !item->CanEquip(*this, inventoryIndex, equipmentIndex)) return;
        // A copy: the push-back rewrites the bag's slots.
        const std::string name = bagSlot.item.name;
        if (!EquipmentItem::PushBackConflicts(*this, bag, name, "Inventory is full.")) return;
    }
    // The live slots, not a copy taken before the push-back: a pushed-back stack of
    // the same item may have topped up this bag slot, and that must not be lost.
    SlotPair::Swap(bag->slots[static_cast<size_t>(inventoryIndex)],
                   slots[static_cast<size_t>(equipmentIndex)]);
    RefreshAll();
}

void PlayerEquipment::MergeInventoryEquip(int inventoryIndex, int equipmentIndex) {
    if (!Alive() || !ValidBagSlot(inventoryIndex) || !ValidSlot(equipmentIndex)) return;
    // The source comes first and the target second; MergeEquipInventory passes the same two slots
    // the other way round.
    SlotPair::Merge(Bag()->slots[static_cast<size_t>(inventoryIndex)],
                    slots[static_cast<size_t>(equipmentIndex)]);
    RefreshAll();
}

void PlayerEquipment::MergeEquipInventory(int equipmentIndex, int inventoryIndex) {
    if (!Alive() || !ValidBagSlot(inventoryIndex) || !ValidSlot(equipmentIndex)) return;
    SlotPair::Merge(slots[static_cast<size_t>(equipmentIndex)],
                    Bag()->slots[static_cast<size_t>(inventoryIndex)]);
    RefreshAll();
}

void PlayerEquipment::unequipFromSkillBar(int slotIndex) {
    if (!ValidSlot(slotIndex)) return;
    ItemSlot& slot = slots[static_cast<size_t>(slotIndex)];
    Inventory* bag = Bag();
    if (!slot.empty()) {
        // CanAdd is asked for the whole amount before anything moves, so the stack goes over
        // complete or stays where it is. Setting the amount to 0 afterwards is what empties the
        // slot; leaving that out would duplicate the stack.
        if (bag && bag->CanAdd(slot.item, slot.amount)) {
            bag->Add(slot.item, slot.amount, slot.location);
            slot.amount = 0;
        } else if (PlayerLook::player) {
            chatBox::fm("Inventory full", Color::red, PlayerLook::player->transform());
        }
    }
    RefreshAll();
}

// ---- the look ----

void PlayerEquipment::RefreshAll() {
    // Runs over the definitions rather than the slots, so a definition without a matching slot is
    // still drawn, as empty.
    for (int i = 0; i < static_cast<int>(slotInfo.size()); ++i)
        RefreshLocation(i);
}

Coroutine PlayerEquipment::setEquipCam() {
    // The wait lets the refresh that started this routine finish attaching models and setting
    // textures before the picture is taken. A refresh may start several of these, each rendering
    // once.
    co_await WaitForSeconds(0.1f);
    // Tested again because the camera may have gone during the wait.
    if (avatarCam) avatarCam->Render();
}

void PlayerEquipment::StartEquipCam() {
    // Nothing to render without a preview camera; a sleeping object runs no routines.
    if (avatarCam && gameObject()->activeInHierarchy()) StartCoroutine(setEquipCam());
}

void PlayerEquipment::RefreshLocation(int index) {
    assert(index >= 0 && index < static_cast<int>(slotInfo.size()));
    const EquipmentInfo& info = slotInfo[static_cast<size_t>(index)];
    if (info.requiredCategory.empty()) return;
    // From here on a null slot means empty, which covers both an amount of nothing and an index
    // past the end of slots.
    const ItemSlot* slot =
        index < static_cast<int>(slots.size()) && !slots[static_cast<size_t>(index)].empty()
            ? &slots[static_cast<size_t>(index)]
            : nullptr;
    // Null for an empty slot and also for a held item that isn't equipment, so the steps below
    // test item and slot separately.
    const auto* item = slot ? dynamic_cast<const EquipmentItem*>(&slot->item.data()) : nullptr;

    if (info.location) {
        // Taken off the attachment point at once: the destroy waits for the frame's end,
        // and a second refresh within the frame must see the point empty.
        for (Transform* point : {info.location.get(), info.location2.get()}) {
            if (!point || point->childCount() == 0) continue;
            Transform* shown = point->GetChild(0);
            shown->SetParent(nullptr);
            Object::Destroy(shown->gameObject());
            StartEquipCam();
        }
        if (item && Contains(slot->item.name, "Cape")) {
            // The cape is part of the body, shown and re-textured rather than attached.
            Debug::Log("Cape");
            // The return below skips the model, materialRef and bow steps, so a cape's texture
            // reaches only capeMaterial. The cape is recognised by its item name, while hiding it
            // goes by the "Capes" category; a cape item needs "Cape" in its name to be shown.
            info.location->gameObject()->SetActive(true);
            if (capeMaterial) capeMaterial->SetMainTexture(item->itemTexture.get());
            StartEquipCam();
            return;
        }
        if (item) {
            const std::pair<GameObject*, Transform*> models[] = {
                {item->modelPrefab.get(), info.location.get()},
                {item->modelPrefab2.get(), info.location2.get()}};
            for (const auto& [model, point] : models) {
                // Each model needs its own attachment point; an item with a second model but no
                // location2 shows only the first.
                if (!model || !point) continue;
                GameObject* shown = Object::Instantiate(model, point, false);
                shown->SetName(model->name());
                StartEquipCam();
                if (auto* skin = shown->GetComponentInChildren<SkinnedMeshRenderer>(true)) {
                    // All or nothing: a mesh with even one bone unknown to the player keeps its
                    // own skeleton instead of being tied to two.
                    if (CanReplaceAllBones(*skin)) ReplaceAllBones(*skin);
                }
                if (auto* modelAnimator = shown->GetComponent<Animator>()) {
                    if (animator)
                        modelAnimator->SetRuntimeAnimatorController(
                            animator->runtimeAnimatorController());
                    // Has to follow the instantiation, so that the search through the children
                    // also finds the new model's animator.
                    RebindAnimators();
                }
            }
        }
    }

    if (!slot) {
        if (info.requiredCategory == "Capes") {
            StartEquipCam();
            if (info.location) info.location->gameObject()->SetActive(false);
        }
        if (Material* material = info.materialRef.get()) {
            Texture* wanted =
                material->name() == "BasePants" ? pantsBaseTexture.get() : emptyTexture.get();
            // The comparison saves a preview render when the material already shows its base
            // texture, which is the usual case when every slot is refreshed after one change.
            if (material->mainTexture() != wanted) {
                StartEquipCam();
                material->SetMainTexture(wanted);
            }
        }
    } else if (item && item->itemTexture && info.materialRef) {
        StartEquipCam();
        info.materialRef->SetMainTexture(item->itemTexture.get());
    }
    checkIfBow();
}

void PlayerEquipment::checkIfBow() {
    const UsableItem* left = GetLeftCurrentUsableItemOrHands();
    // Looked up again on each refresh until a main camera with the component exists, then kept.
    if (!pLaCrosshair) {
        if (Camera* camera = Camera::main()) pLaCrosshair = camera->GetComponent<resourceDrop>();
    }
    // Both spellings are tested because the match is case-sensitive. An empty left hand is judged
    // by the name of the bare hands, or counts as no bow when there are none.
    const bool bow = left && (Contains(left->name(), "bow") || Contains(left->name(), "Bow"));
    // Written in both cases, so taking the bow away also puts the camera offset back to zero.
    if (look) look->thirdPersonOffsetStanding = bow ? Vector2(0.5f, 0) : Vector2(0, 0);
    if (pLaCrosshair && pLaCrosshair->crossHair) pLaCrosshair->crossHair->SetActive(bow);
}

// ---- bones ----

bool PlayerEquipment::CanReplaceAllBones(const SkinnedMeshRenderer& skin) const {
    for (const Ref<Transform>& bone : skin.bones()) {
        // A missing bone entry fails the test too. A mesh without bones passes, and
        // ReplaceAllBones then has nothing to change.
        if (!bone || !skinBones.contains(bone->gameObject()->name())) return false;
    }
    return true;
}

void PlayerEquipment::ReplaceAllBones(SkinnedMeshRenderer& skin) const {
    // Works on a copy of the list and hands it back in one go. The order must stay as it is,
    // because the mesh's skin weights refer to bones by position.
    std::vector<Ref<Transform>> replaced = skin.bones();
    for (Ref<Transform>& bone : replaced) {
        const std::string boneName = bone ? bone->gameObject()->name() : std::string();
        const auto found = skinBones.find(boneName);
        if (found == skinBones.end()) {
            // The bone keeps its own transform rather than losing it.
            Debug::LogWarning(skin.gameObject()->name() + " bone " + boneName +
                              " not found in original player bones. Make sure to check "
                              "CanReplaceAllBones before.");
            continue;
        }
        bone = found->second;
    }
    skin.SetBones(replaced);
}

void PlayerEquipment::RebindAnimators() {
    // The argument true takes in animators on inactive objects as well.
    for (Animator* a : GetComponentsInChildren<Animator>(true))
        a->Rebind();
}

// ---- drops ----

void PlayerEquipment::DropItemAndClearSlot(int index) {
    if (!ValidSlot(index)) return;
    ItemSlot& slot = slots[static_cast<size_t>(index)];
    if (slot.empty()) return;
    Vector3 point;
    if (!ItemDrop::PointerWorldPoint(PlayerPosition(), kPointerDropReach, kPointerDropRaise, point))
        return;
    // The slot is cleared only after the drop exists; a failed spawn returns here and the stack
    // stays equipped.
    if (!ItemDrop::Spawn(slot.item, slot.amount, slot.location, point, PlayerRotation())) return;
    slot.amount = 0;
    RefreshAll();
}

void PlayerEquipment::DropItem2(const Item& item, int amount, const Vector3& location, int index) {
    if (!ValidSlot(index)) return;
    const Vector3 at = Utils::ReachableRandomUnitCircleOnNavMesh(PlayerPosition(), 3, 3);
    if (!ItemDrop::Spawn(item, amount, location, at, PlayerRotation())) return;
    // The item and amount passed in are not compared with this slot, so the caller must pass the
    // slot's own content; otherwise a different stack would be wiped.
    slots[static_cast<size_t>(index)].amount = 0;
    RefreshAll();
}

bool PlayerEquipment::DropItemfromstorage(const Item& item, int amount, const Vector3& location,
                                          int /*index*/) {
    const Vector3 at = Utils::ReachableRandomUnitCircleOnNavMesh(PlayerPosition(), 1, 3);
    // The caller has to act on the answer: clearing its container on false would lose the stack,
    // and keeping it on true would duplicate it.
    return ItemDrop::Spawn(item, amount, location, at, PlayerRotation()) != nullptr;
}

void PlayerEquipment::DropItem3(GameObject* dropTemplate, const Vector3& /*position*/) {
    // Covers a null template and one without the component alike; both end in the warning below.
    ItemDrop* drop = dropTemplate ? dropTemplate->GetComponent<ItemDrop>() : nullptr;
    if (!drop) {
        Debug::LogWarning(
            "DropItem3: " +
            (dropTemplate ? dropTemplate->name() : std::string("a missing template")) +
            " carries no ItemDrop; nothing is dropped.");
        return;
    }
    Object::Instantiate(drop, Vector3::zero, Quaternion::identity)->instaPickup();
}

// ---- drag-and-drop messages ----

void PlayerEquipment::OnDragAndDrop_InventorySlot_EquipmentSlot(std::array<int, 2> indices) {
    const auto [bagIndex, equipmentIndex] = indices;
    if (!Alive() || !ValidBagSlot(bagIndex) || !ValidSlot(equipmentIndex)) return;
    const ItemSlot& from = Bag()->slots[static_cast<size_t>(bagIndex)];
    const ItemSlot& to = slots[static_cast<size_t>(equipmentIndex)];
    // Equal items are merged because a swap would only exchange the two stacks. Everything else,
    // including an empty side, goes to the swap.
    if (!from.empty() && !to.empty() && from.item == to.item)
        MergeInventoryEquip(bagIndex, equipmentIndex);
    else
        SwapInventoryEquip(bagIndex, equipmentIndex);
    // A refused swap returns without refreshing, so this call rebuilds the look in that case too.
    RefreshAll();
}

void PlayerEquipment::OnDragAndDrop_EquipmentSlot_InventorySlot(std::array<int, 2> indices) {
    // The pair is ordered the other way round from the message above: source first in both.
    const auto [equipmentIndex, bagIndex] = indices;
    if (!Alive() || !ValidBagSlot(bagIndex) || !ValidSlot(equipmentIndex)) return;
    const ItemSlot& from = slots[static_cast<size_t>(equipmentIndex)];
    const ItemSlot& to = Bag()->slots[static_cast<size_t>(bagIndex)];
    // The swap below still takes the bag index first. Dropping onto an occupied bag slot is
    // therefore an equip of that bag item, and is refused as a whole if it can't be worn there.
    if (!from.empty() && !to.empty() && from.item == to.item)
        MergeEquipInventory(equipmentIndex, bagIndex);
    else
        SwapInventoryEquip(bagIndex, equipmentIndex);
    RefreshAll();
}

void PlayerEquipment::OnDragAndClear_EquipmentSlot(int index) {
    if (!ValidSlot(index) || !Alive() || slots[static_cast<size_t>(index)].empty()) return;
    Vector3 hit;
    // Only asks whether the pointer hits something within reach, so hit is not used further.
    // DropItemAndClearSlot finds the point again with the raise of 0.5 added.
    if (ItemDrop::PointerWorldPoint(PlayerPosition(), kPointerDropReach, 0, hit))
        DropItemAndClearSlot(index);
    RefreshAll();
}
