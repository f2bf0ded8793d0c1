#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

class Health;
class PlayerInventory;
class PlayerNpcTrading;
namespace engine {
class InputField;
}

/// The trading window: the merchant's wares (those of the dialogue window's
/// trader), the chosen sale item and bag slot, and the amounts typed for them.
class UINpcTrading : public engine::Behaviour {
public:
    static inline engine::Ref<UINpcTrading> singleton;

    engine::Ref<engine::GameObject> panel;
    bool open = false;
    /// The chosen sale item of the merchant, or -1.
    int buyIndex = -1;
    /// The bag slot chosen for selling, or -1.
    int sellIndex = -1;
    engine::Ref<engine::InputField> buyAmountInput;
    engine::Ref<engine::InputField> sellAmountInput;
    // The local player's, found when the window is first shown.
    engine::Ref<Health> health;
    engine::Ref<PlayerInventory> inventory;
    engine::Ref<PlayerNpcTrading> trading;

    /// Opens the window for a living local player.
    void show();
    /// Buys the chosen sale item in the typed amount, then resets the choice and
    /// the amount to "1".
    void BuyButton();
    /// Sells the typed amount from the chosen bag slot, then resets likewise.
    void SellButton();
    void SetSellAmountText(const std::string& text);

    /// A typed amount as a whole number; 0 (which every trade refuses) for text that
    /// is not one.
    static int ParseAmount(const std::string& text);

protected:
    void Awake() override;
    void DeclareMessages(engine::MessageTable& t) const override;

private:
    void FindPlayer();
};
