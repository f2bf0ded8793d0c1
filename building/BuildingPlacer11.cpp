#include "building/BuildingPlacer11.h"

#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

using namespace engine;

ROLVEX_REFLECT(BuildingPartList, void, parts);
ROLVEX_REFLECT(BuildingPlacer11, Behaviour, isDestroyButtonPressed, listId, ids, categories,
               cycleButtons);

void BuildingPlacer11::openButtons() {
    for (auto& button : cycleButtons) {
        if (button) button->SetActive(true);
    }
}

void BuildingPlacer11::SetCurrentSlot(int value) {
    if (value == currentSlot_) {
        SetCurrentId(currentId_);
        return;
    }
    currentSlot_ = value;
    SetCurrentId(0);
}

void BuildingPlacer11::DestroyPreview() {
    if (preview) Object::Destroy(preview.get());
    preview = nullptr;
}

void BuildingPlacer11::SetCurrentId(int value) {
    if (currentSlot_ == -1) return;
    const bool knownCategory =
        currentSlot_ >= 0 && currentSlot_ < static_cast<int>(categories.size());
    const auto* parts =
        knownCategory ? &categories[static_cast<size_t>(currentSlot_)].parts : nullptr;
    if (!parts || value < 0 || value >= static_cast<int>(parts->size())) {
        currentSlot_ = -1;
        DestroyPreview();
        return;
    }
    currentId_ = value;
    DestroyPreview();
    const GameObject* part = (*parts)[static_cast<size_t>(value)].get();
    if (!part) return;
    preview = Object::Instantiate(part, transform()->position(), Quaternion::identity);
}
