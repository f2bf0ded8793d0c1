#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Equipment.h"
#include "core/ScriptableItem.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Coroutine.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Camera;
class Material;
class SkinnedMeshRenderer;
class Texture;
}  // namespace engine
class Endurance;
class MeleeWeaponItem;
class Player;
class PlayerLook;
class PlayerMovement;
class UIHud;
class UsableItem;
class resourceDrop;

/// One equipment slot's definition.
struct EquipmentInfo {
    /// An item fits when its own category starts with this; also how code finds a slot.
    std::string requiredCategory;
    /// Attachment point of the item's first model; for the cape slot, the cape object
    /// that is shown and hidden.
    engine::Ref<engine::Transform> location;
    /// Attachment point of the item's second model.
    engine::Ref<engine::Transform> location2;
    /// Body material whose main texture the item's texture replaces.
    engine::Ref<engine::Material> materialRef;
    /// What a new character starts with in this slot.
    ScriptableItemAndAmount defaultItem;
};

/// The local player's worn and held items: the look of every slot, the attack road
/// from the attack button to the held item's use, and stack moves between the bag and
/// the slots. Links left unset are taken from the same object when it wakes.
class PlayerEquipment : public Equipment {
public:
    /// Receives the use triggers; its controller is given to animated item models.
    engine::Ref<engine::Animator> animator;
    /// Read for the movement state.
    engine::Ref<PlayerMovement> movement;
    /// Aim point, free-look test and the standing third-person offset.
    engine::Ref<PlayerLook> look;
    /// Plays the use, hurt, death and empty sounds.
    engine::Ref<engine::AudioSource> audioSource;
    /// Swing sounds after a use.
    std::vector<engine::Ref<engine::AudioClip>> audClips;
    /// Hurt sounds.
    std::vector<engine::Ref<engine::AudioClip>> audClips2;
    /// Death sounds.
    std::vector<engine::Ref<engine::AudioClip>> audClips3;
    /// Renders the equipment window's character preview, once after each change.
    engine::Ref<engine::Camera> avatarCam;
    /// Pivot of the preview camera, turned by the menu's preview buttons.
    engine::Ref<engine::GameObject> avatarcameraHome;
    /// Put back on a slot's material when the slot empties.
    engine::Ref<engine::Texture> emptyTexture;
    /// Put back instead when that material is named "BasePants".
    engine::Ref<engine::Texture> pantsBaseTexture;
    /// Takes the cape item's texture.
    engine::Ref<engine::Material> capeMaterial;
    /// One definition per entry of `slots`, same order.
    std::vector<EquipmentInfo> slotInfo;
    /// The bare hands: what the slot look-ups answer for an empty slot.
    engine::Ref<MeleeWeaponItem> hands;
    /// The main camera's holder of the bow crosshair; found on first use.
    engine::Ref<resourceDrop> pLaCrosshair;
    /// Engine time in seconds until which the last used item cools down. Not saved.
    double usageEndTime = 0;
    /// The player's bones by name, for equipment models that share the body's rig.
    std::unordered_map<std::string, engine::Ref<engine::Transform>> skinBones;
    /// Found at start; the usable items read their category cooldowns from it.
    engine::Ref<Player> pL;
    /// Found on the first attack on the object tagged "HUD".
    engine::Ref<UIHud> uiH;
    /// Found on first use.
    engine::Ref<Endurance> endurance;
    /// The bag of PlayerLook::player, found on first use; receives stacks moved out.
    engine::Ref<Inventory> inventor;
    /// A whole number from 0 to 99 for the swing sound and the sword's animation;
    /// unset: engine::Random. Tests script the draws through it.
    std::function<int()> percentRoll;

    PlayerEquipment();

    // ---- look-ups ----
    /// Attachment point of the first "LeftHand" slot; null when there is none.
    engine::Transform* leftHandLocation() const;
    engine::Transform* rightHandLocation() const;
    /// First slot definition whose category equals the text, else -1.
    int GetEquipmentTypeIndex(const std::string& category) const;
    /// The definition held in slot `index`, or the bare hands when the slot is empty.
    /// Null when the held definition is not usable or there are no hands.
    UsableItem* GetUsableItemOrHands(int index) const;
    /// Of the "RightHand" slot; null without one.
    UsableItem* GetCurrentUsableItemOrHands() const;
    /// Of the "LeftHand" slot; null without one.
    UsableItem* GetLeftCurrentUsableItemOrHands() const;

    // ---- the attack road, in calling order ----
    /// The attack button (the heads-up display checks endurance first).
    void AttackButton();
    /// Pointer-button and slot rules, then the use.
    void TryUseItem(UsableItem* itemData, int slotIndex);
    /// Asks the item again and uses it; a late refusal is logged.
    void UseItem(int index, const engine::Vector3& lookAt);
    /// Endurance cost, cooldown, sounds and animation triggers.
    void OnUsedItem(UsableItem& itemData, const engine::Vector3& lookAt);

    // ---- bag and equipment ----
    /// Equips, unequips or exchanges; held items of a conflicting weapon class go to
    /// the bag first, all or none ("Inventory is full." when they don't fit).
    void SwapInventoryEquip(int inventoryIndex, int equipmentIndex);
    /// The equipment stack takes from the bag stack up to maxStack.
    void MergeInventoryEquip(int inventoryIndex, int equipmentIndex);
    /// The bag stack takes from the equipment stack up to maxStack.
    void MergeEquipInventory(int equipmentIndex, int inventoryIndex);
    /// The slot's whole stack into the bag, or "Inventory full".
    void unequipFromSkillBar(int slotIndex);
    /// Brings the look of slot `index` in step with its content.
    void RefreshLocation(int index);
    /// RefreshLocation for every slot, in order.
    void RefreshAll();
    /// Renders the preview camera once, 0.1 s from now.
    engine::Coroutine setEquipCam();
    /// Starts setEquipCam when there is a preview camera to render.
    void StartEquipCam();
    /// Crosshair and camera offset for a bow in the left hand.
    void checkIfBow();

    // ---- drops into the world; a definition without a drop template keeps its stack ----
    /// At the pointer's hit raised by 0.5 when it lies within 6 units of the player.
    void DropItemAndClearSlot(int index);
    /// Next to the player; empties equipment slot `index` once the drop is made.
    void DropItem2(const Item& item, int amount, const engine::Vector3& location, int index);
    /// Next to the player, touching no slot. True when the drop was made, so the
    /// container that asked may empty its slot.
    bool DropItemfromstorage(const Item& item, int amount, const engine::Vector3& location,
                             int index);
    /// An instance of the drop template that picks itself up at once; `position` is
    /// not used.
    void DropItem3(engine::GameObject* dropTemplate, const engine::Vector3& position);

    // ---- bones ----
    /// Every bone of the mesh is found by name in skinBones.
    bool CanReplaceAllBones(const engine::SkinnedMeshRenderer& skin) const;
    void ReplaceAllBones(engine::SkinnedMeshRenderer& skin) const;
    /// Rebinds every animator under the player object.
    void RebindAnimators();

    // ---- sounds for wired events ----
    void playHurt();
    void playDead();
    void OnDeath() {}
    void OnRespawn() {}

    // ---- drag-and-drop messages ----
    /// {bag index, equipment index}.
    void OnDragAndDrop_InventorySlot_EquipmentSlot(std::array<int, 2> indices);
    /// {equipment index, bag index}.
    void OnDragAndDrop_EquipmentSlot_InventorySlot(std::array<int, 2> indices);
    void OnDragAndClear_EquipmentSlot(int index);

protected:
    void Awake() override;
    void Start() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void LinkSiblings();
    bool Alive() const;
    bool ValidSlot(int index) const { return index >= 0 && index < static_cast<int>(slots.size()); }
    Inventory* Bag();
    bool ValidBagSlot(int index);
    /// Of the first slot definition of that category; null without one.
    engine::Transform* LocationOf(const std::string& category) const;
    UsableItem* UsableItemOrHandsOf(const std::string& category) const;
    int Roll() const;
    void PlayOnce(engine::AudioClip* clip) const;
    void PlayOneOf(const std::vector<engine::Ref<engine::AudioClip>>& clips) const;
    void Trigger(const char* name) const;
    engine::Quaternion PlayerRotation() const;
    engine::Vector3 PlayerPosition() const;
};
