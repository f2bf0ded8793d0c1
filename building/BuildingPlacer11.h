#pragma once

#include <vector>

#include "engine/scene/Behaviour.h"

/// The part templates of one building category, in id order.
struct BuildingPartList {
    std::vector<engine::Ref<engine::GameObject>> parts;
};

/// The build tool on the main camera: a building item opens it on a part category,
/// the demolition item switches it to demolition. Placing and snapping come with the
/// building system; this holds the selection and its placement preview.
class BuildingPlacer11 : public engine::Behaviour {
public:
    /// Demolition mode.
    bool isDestroyButtonPressed = false;
    /// Position in `ids`.
    int listId = 0;
    /// Part ids the tool cycles through within the current category.
    std::vector<int> ids;
    /// The part templates by category (index = category, position = part id).
    std::vector<BuildingPartList> categories;
    /// The buttons that cycle through `ids`; hidden until a building item opens the tool.
    std::vector<engine::Ref<engine::GameObject>> cycleButtons;
    /// The part being placed; null while nothing is.
    engine::Ref<engine::GameObject> preview;

    /// Shows every cycle button.
    void openButtons();

    /// The current category; -1 while none is selected.
    int currentSlot() const { return currentSlot_; }
    /// A new category starts at its first part; the same category selects the current
    /// part again.
    void SetCurrentSlot(int value);
    int currentId() const { return currentId_; }
    /// Nothing while no category is selected. An id past the category's last part ends
    /// placement (category -1, preview gone); else the preview becomes that part.
    void SetCurrentId(int value);

private:
    void DestroyPreview();

    int currentSlot_ = -1;
    int currentId_ = 0;
};
