/*
 * Keeps a chosen index in step with a caption and builds the open list from plain interface
 * objects each time it is shown. Value changes go through Set, which clamps, refreshes the caption
 * and then may notify. Show creates a blocker under the root canvas and a list under the dropdown,
 * whose buttons call back into SetValue and Hide. The list_ reference doubles as the open state,
 * so Hide, which clears it, must run before Show can build another list.
 */
#include "engine/ui/Dropdown.h"

#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine {

static const auto optionDataType = Reflect<Dropdown::OptionData>("OptionData")
                                       .Field("text", &Dropdown::OptionData::text)
                                       .Field("image", &Dropdown::OptionData::image);
// A value written through reflection is clamped to the options, ignored while there are none, and
// does not run onValueChanged.
static const auto dropdownType =
    Reflect<Dropdown>("Dropdown")
        .Base<Selectable>()
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage)
        .Field("options", &Dropdown::options)
        .Field("onValueChanged", &Dropdown::onValueChanged)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Property("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify);

namespace {

// Above anything a scene sorts; the blocker sits just under the list.
constexpr int kListOrder = 30000;

void Discard(Ref<GameObject>& go) {
    if (GameObject* g = go.get()) {
        // Out of sight and out of the pointer's way now; gone at the end of the frame.
        g->SetActive(false);
        Object::Destroy(g);
    }
    // Dropping the reference now makes IsExpanded false at once, although the object itself lasts
    // until the end of the frame.
    go.Reset();
}

}  // namespace

void Dropdown::SetValue(int v) {
    Set(v, true);
}

void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

void Dropdown::Set(int v, bool sendCallback) {
    if (options.empty()) return;
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case has to be ruled out first,
    // since the upper bound would be -1.
    const int clamped = Math::Clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (clamped == value_) return;
    value_ = clamped;
    // The caption is written before listeners run, so they see it already showing the new choice.
    RefreshShownValue();
    if (sendCallback) onValueChanged.Invoke(value_);
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts)
        options.push_back({t, {}});
    // The index is untouched, but the caption may have been blank: the first options added to an
    // empty list make option 0 show.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
    if (Text* caption = captionText.get()) {
        caption->text = has ? options[static_cast<size_t>(value_)].text : std::string();
    }
    if (Image* image = captionImage.get()) {
        image->sprite = has ? options[static_cast<size_t>(value_)].image : Ref<Sprite>();
        // An image without a sprite is switched off, and comes back on when an option with one is
        // chosen.
        image->SetEnabled(has && image->sprite);
    }
}

bool Dropdown::IsExpanded() const {
    return list_ != nullptr;
}

void Dropdown::Show() {
    if (IsExpanded() || !IsInteractable()) return;
    RectTransform* own = rectTransform();
    Canvas* root = Canvas::OutermostAbove(transform());
    if (!own || !root) return;

    // The blocker: the whole root canvas, just under the list.
    GameObject* blocker = GameObject::Create("Blocker");
    auto* brt = blocker->AddComponent<RectTransform>();
    // The parent is the root canvas, not the dropdown, so the stretched anchors cover the whole
    // canvas.
    brt->SetParent(root->transform(), false);
    brt->SetAnchorMin(Vector2::zero);
    brt->SetAnchorMax(Vector2::one);
    brt->SetSizeDelta(Vector2::zero);
    brt->SetAnchoredPosition(Vector2::zero);
    auto* bc = blocker->AddComponent<Canvas>();
    bc->overrideSorting = true;
    bc->sortingOrder = kListOrder - 1;
    blocker->AddComponent<Image>()->color = Color::clear;
    // The listeners hold a reference they can test, because the dropdown may be gone when one of
    // them runs.
    Ref<Dropdown> self(this);
    blocker->AddComponent<Button>()->onClick.AddListener([self] {
        if (self) self->Hide();
    });
    blocker_ = blocker;

    // The list: below the dropdown, as wide as it, one row per option.
    GameObject* list = GameObject::Create("Dropdown List");
    auto* lrt = list->AddComponent<RectTransform>();
    lrt->SetParent(own, false);
    lrt->SetAnchorMin(Vector2::zero);
    lrt->SetAnchorMax(Vector2(1, 0));
    lrt->SetPivot(Vector2(0.5f, 1));
    // The anchors span the dropdown's bottom edge and the pivot is the list's top, so the list
    // hangs down from that edge. Four options of height 30 make it 120 high.
    lrt->SetSizeDelta(Vector2(0, itemHeight * static_cast<float>(options.size())));
    lrt->SetAnchoredPosition(Vector2::zero);
    auto* lc = list->AddComponent<Canvas>();
    lc->overrideSorting = true;
    lc->sortingOrder = kListOrder;
    list->AddComponent<Image>();
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text);
        auto* irt = item->AddComponent<RectTransform>();
        irt->SetParent(lrt, false);
        irt->SetAnchorMin(Vector2(0, 1));
        irt->SetAnchorMax(Vector2(1, 1));
        irt->SetPivot(Vector2(0.5f, 1));
        irt->SetSizeDelta(Vector2(0, itemHeight));
        // Rows are measured down from the top of the list: at height 30, row 2 sits at -60.
        irt->SetAnchoredPosition(Vector2(0, -itemHeight * static_cast<float>(i)));
        item->AddComponent<Image>();
        const int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([self, index] {
            if (!self) return;
            self->SetValue(index);
            self->Hide();
        });
        GameObject* label = GameObject::Create("Item Label");
        auto* trt = label->AddComponent<RectTransform>();
        trt->SetParent(irt, false);
        trt->SetAnchorMin(Vector2::zero);
        trt->SetAnchorMax(Vector2::one);
        trt->SetSizeDelta(Vector2::zero);
        auto* text = label->AddComponent<Text>();
        text->text = options[i].text;
        // The label lets rays through, so the pointer hits the item's own image.
        text->raycastTarget = false;
    }
    // Set last, once the list is complete; from here on a second Show returns early.
    list_ = list;
}

void Dropdown::Hide() {
    Discard(list_);
    Discard(blocker_);
}

void Dropdown::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    Show();
}

void Dropdown::OnSubmit(BaseEventData&) {
    Show();
}

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, so it would stay on screen after the dropdown was
    // disabled if it were not removed here.
    Hide();
    Selectable::OnDisable();
}

}  // namespace engine
