#pragma once

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Sprite;
class Text;
class Image;

/// A choice among options. A click opens a list below it (a child object
/// "Dropdown List" with one button "Item <i>: <text>" per option, drawn above
/// everything) and a screen-wide blocker that closes the list when clicked; picking
/// an item sets value and closes it.
class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    struct OptionData {
        std::string text;
        Ref<Sprite> image;
    };

    /// Shows the chosen option's text.
    Ref<Text> captionText;
    Ref<Image> captionImage;
    std::vector<OptionData> options;
    DropdownEvent onValueChanged;
    /// Height of one item of the open list, canvas units.
    float itemHeight = 30;

    /// Index of the chosen option; 0 with no options.
    int value() const { return value_; }
    /// Clamped to the options; runs onValueChanged and refreshes the caption when it
    /// changes. Ignored while there are no options.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);

    /// Removes every option; the value becomes 0.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    /// Writes the chosen option into the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

protected:
    void OnDisable() override;

private:
    void Set(int v, bool sendCallback);

    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace engine
