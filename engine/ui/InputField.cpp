/*
 * Edits a UTF-8 string through an anchor and a focus position, which are equal when nothing is
 * selected. Each frame OnUpdateSelected feeds typed text to ProcessTyping and then handles the
 * caret keys; typed characters reach the string through Insert, and assigned text goes through
 * Set, both filtered by Validate. Edits decode the string to code points, change it and encode it
 * again, since positions count code points and not bytes. ActivateInputField and
 * DeactivateInputField bracket an edit, and listeners may end it from inside a callback, so the
 * focus flag is tested again after typing.
 */
#include "engine/ui/InputField.h"

#include <algorithm>

#include "engine/base/Debug.h"
#include "engine/input/Input.h"
#include "engine/scene/PersistentEventTraits.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Utf8.h"

namespace engine {

static const bool inputFieldEnums =
    ReflectEnum<InputField::ContentType>("ContentType",
                                         {{"Standard", InputField::ContentType::Standard},
                                          {"Autocorrected", InputField::ContentType::Autocorrected},
                                          {"IntegerNumber", InputField::ContentType::IntegerNumber},
                                          {"DecimalNumber", InputField::ContentType::DecimalNumber},
                                          {"Alphanumeric", InputField::ContentType::Alphanumeric},
                                          {"Name", InputField::ContentType::Name},
                                          {"EmailAddress", InputField::ContentType::EmailAddress},
                                          {"Password", InputField::ContentType::Password},
                                          {"Pin", InputField::ContentType::Pin}}) &&
    ReflectEnum<InputField::LineType>(
        "LineType", {{"SingleLine", InputField::LineType::SingleLine},
                     {"MultiLineSubmit", InputField::LineType::MultiLineSubmit},
                     {"MultiLineNewline", InputField::LineType::MultiLineNewline}});
// The text property is set through SetTextWithoutNotify, so a value applied by reflection is
// validated but does not raise onValueChanged.
static const auto inputFieldType =
    Reflect<InputField>("InputField")
        .Base<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("lineType", &InputField::lineType)
        .Field("readOnly", &InputField::readOnly)
        .Field("onFocusSelectAll", &InputField::onFocusSelectAll)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Field("onSubmit", &InputField::onSubmit)
        .Property("text", &InputField::text, &InputField::SetTextWithoutNotify);

namespace {

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
bool IsLetter(char32_t c) {
    // Letters of other scripts count: a name field must take "Ærin" or "Ёлка".
    return IsAsciiLetter(c) || c >= 0xC0;
}
// Changes a to z only; other letters, such as accented or Cyrillic ones, come back as they are.
char32_t ToUpper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - 32 : c;
}
char32_t ToLower(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}

}  // namespace

int InputField::length() const {
    return static_cast<int>(Utf8::Length(text_));
}

// Needed wherever the text is replaced without moving the caret, as in Set and on Escape: the new
// text may be shorter than the old positions.
void InputField::ClampPositions() {
    anchor_ = std::clamp(anchor_, 0, length());
    focus_ = std::clamp(focus_, 0, length());
}

void InputField::SetCaretPosition(int position) {
    anchor_ = focus_ = std::clamp(position, 0, length());
}

void InputField::SelectAll() {
    anchor_ = 0;
    focus_ = length();
}

// Judges the character as if the selection were already gone, because Insert asks before it
// deletes. The answer may differ from the input, since names change case, so callers must store
// the returned character.
char32_t InputField::Validate(char32_t c, int pos) const {
    if (c == U'\n' && lineType != LineType::MultiLineNewline) return 0;
    if (c < 0x20 && c != U'\n') return 0;
    if (c == 0x7F) return 0;
    const std::u32string t = Utf8::Decode(text_);
    const int selStart = std::min(anchor_, focus_);
    const int selEnd = std::max(anchor_, focus_);
    // What stays of the text around the insertion point.
    auto kept = [&](char32_t what) {
        // Skips the selected range, so typing a minus over a selected minus is accepted.
        for (int i = 0; i < static_cast<int>(t.size()); ++i) {
            if (i >= selStart && i < selEnd) continue;
            if (t[static_cast<size_t>(i)] == what) return true;
        }
        return false;
    };
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
        case ContentType::Password:
            return c;
        case ContentType::IntegerNumber:
            // A digit may not go in front of a minus that stays: with "-5" and the caret at 0,
            // typing 3 is refused, as it would give "3-5".
            if (IsDigit(c)) return (pos == 0 && kept(U'-')) ? 0 : c;
            if (c == U'-' && pos == 0 && !kept(U'-')) return c;
            return 0;
        case ContentType::DecimalNumber:
            if (IsDigit(c)) return (pos == 0 && kept(U'-')) ? 0 : c;
            if (c == U'-' && pos == 0 && !kept(U'-')) return c;
            // Point and comma share one allowance: "1.5" takes neither a second point nor a comma.
            if ((c == U'.' || c == U',') && !kept(U'.') && !kept(U',')) return c;
            return 0;
        case ContentType::Pin:
            return IsDigit(c) ? c : 0;
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c) ? c : 0;
        case ContentType::Name: {
            if (!IsLetter(c) && c != U' ' && c != U'\'') return 0;
            // The start of the text counts as following a space, so the first letter becomes a
            // capital and a leading space is refused. Typing "mARY o'neil" gives "Mary O'neil": a
            // letter after an apostrophe stays lower case.
            const char32_t before = pos > 0 && pos - 1 < static_cast<int>(t.size())
                                        ? t[static_cast<size_t>(pos - 1)]
                                        : U' ';
            if (c == U' ' || c == U'\'') return before == U' ' || before == U'\'' ? 0 : c;
            // Every word starts with a capital, the rest is lower case.
            return before == U' ' ? ToUpper(c) : ToLower(c);
        }
        case ContentType::EmailAddress: {
            static const std::u32string allowed = U"!#$%&'*+-/=?^_`{|}~.@";
            if (IsDigit(c) || IsAsciiLetter(c)) return c;
            if (allowed.find(c) == std::u32string::npos) return 0;
            // One @ at most, unless the existing one is selected and about to be replaced.
            if (c == U'@' && kept(U'@')) return 0;
            return c;
        }
    }
    return c;
}

void InputField::SetText(std::string_view value) {
    Set(value, true);
}

void InputField::SetTextWithoutNotify(std::string_view value) {
    Set(value, false);
}

// Rebuilds the text character by character, keeping what Validate accepts. The old caret and
// selection come back afterwards, clamped to the new length. Text that ends up the same as before
// touches neither the label nor the listeners.
void InputField::Set(std::string_view value, bool sendCallback) {
    bool valid = true;
    const std::u32string in = Utf8::Decode(value, &valid);
    if (!valid) {
        Debug::LogWarning("Input field " + name() + ": dropped text that is not valid UTF-8");
    }
    // Validate as if typed from an empty field, so content rules and the limit hold.
    const std::string before = text_;
    const int oldAnchor = anchor_;
    const int oldFocus = focus_;
    // Validate reads the current text and selection, so both must be empty first; otherwise a
    // minus in the old text would block one in the new.
    text_.clear();
    anchor_ = focus_ = 0;
    std::u32string out;
    for (char32_t c : in) {
        if (lineType == LineType::SingleLine && (c == U'\n' || c == U'\t')) continue;
        // Counts accepted characters, not incoming ones: with a limit of 3, "a1b2c3d4" in an
        // integer field becomes "123".
        if (characterLimit > 0 && static_cast<int>(out.size()) >= characterLimit) break;
        const char32_t v = Validate(c, static_cast<int>(out.size()));
        if (!v) continue;
        out += v;
        // Stored on each round so that Validate sees what has been accepted so far, such as an
        // earlier decimal point.
        text_ = Utf8::Encode(out);
        anchor_ = focus_ = static_cast<int>(out.size());
    }
    text_ = Utf8::Encode(out);
    anchor_ = oldAnchor;
    focus_ = oldFocus;
    ClampPositions();
    if (text_ == before) return;
    UpdateLabel();
    if (sendCallback) onValueChanged.Invoke(text_);
}

// Returns false when nothing is selected, which tells the callers to erase a single character
// instead. Raising the change event is left to them.
bool InputField::DeleteSelection() {
    if (anchor_ == focus_) return false;
    std::u32string t = Utf8::Decode(text_);
    const int a = std::min(anchor_, focus_);
    const int b = std::max(anchor_, focus_);
    t.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    text_ = Utf8::Encode(t);
    anchor_ = focus_ = a;
    return true;
}

void InputField::EraseAt(int index) {
    std::u32string t = Utf8::Decode(text_);
    t.erase(static_cast<size_t>(index), 1);
    text_ = Utf8::Encode(t);
}

// Checks the limit and the character before deleting, so a refused character leaves the selection
// intact. Selected characters don't count: a full field with limit 5 and 2 selected has 5 - 2 = 3
// and accepts one.
bool InputField::Insert(char32_t c) {
    const int selStart = std::min(anchor_, focus_);
    const int selected = std::abs(anchor_ - focus_);
    if (characterLimit > 0 && length() - selected >= characterLimit) return false;
    const char32_t v = Validate(c, selStart);
    if (!v) return false;
    DeleteSelection();
    std::u32string t = Utf8::Decode(text_);
    t.insert(static_cast<size_t>(focus_), 1, v);
    text_ = Utf8::Encode(t);
    anchor_ = ++focus_;
    return true;
}

void InputField::ChangedByTyping() {
    UpdateLabel();
    onValueChanged.Invoke(text_);
}

void InputField::ProcessTyping(std::string_view typed) {
    if (!focused_ || typed.empty()) return;
    bool valid = true;
    const std::u32string chars = Utf8::Decode(typed, &valid);
    if (!valid) {
        Debug::LogWarning("Input field " + name() + ": dropped typed text that is not valid UTF-8");
    }
    for (char32_t c : chars) {
        // Each change runs onValueChanged, so focus can be lost between two characters of the same
        // batch.
        if (!focused_) return;  // a listener ended the edit
        if (c == U'\b') {
            if (readOnly) continue;
            if (DeleteSelection()) {
                ChangedByTyping();
            } else if (focus_ > 0) {
                EraseAt(focus_ - 1);
                anchor_ = --focus_;
                ChangedByTyping();
            }
        } else if (c == U'\n' && lineType != LineType::MultiLineNewline) {
            // Submitting works in a read-only field too. The rest of the batch is discarded:
            // "ab\ncd" enters "ab" and submits it.
            onSubmit.Invoke(text_);
            DeactivateInputField();
            return;
        } else if (!readOnly && Insert(c)) {
            ChangedByTyping();
        }
    }
}

// Masks with one asterisk per code point, so an accented letter of two bytes shows one. Only the
// label is masked; text() and the events carry the real text.
void InputField::UpdateLabel() {
    if (Text* label = textComponent.get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            std::string masked;
            for (size_t i = 0, n = Utf8::Length(text_); i < n; ++i)
                Utf8::Append(masked, asteriskChar);
            label->text = masked;
        } else {
            label->text = text_;
        }
    }
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

// Selecting the object can call OnSelect, which enters this method again and focuses the field.
// The focus test therefore comes after the selection, so the outer call does not repeat the setup.
void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    if (EventSystem* es = EventSystem::current();
        es && es->currentSelectedGameObject() != gameObject() && !es->alreadySelecting()) {
        es->SetSelectedGameObject(gameObject());
    }
    if (focused_) return;
    focused_ = true;
    // Kept for Escape, which restores it.
    originalText_ = text_;
    if (onFocusSelectAll) {
        SelectAll();
    } else {
        SetCaretPosition(length());
    }
}

// Clears the flag before onEndEdit runs, so a listener that deselects or disables the field comes
// back here and returns at once instead of raising the event twice.
void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    anchor_ = focus_;
    onEndEdit.Invoke(text_);
}

bool InputField::AnyFocused() {
    for (Selectable* s : Selectable::allSelectablesArray()) {
        if (auto f = dynamic_cast<InputField*>(s); f && f->isFocused()) return true;
    }
    return false;
}

void InputField::OnPointerDown(PointerEventData& eventData) {
    Selectable::OnPointerDown(eventData);
    if (eventData.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSelect(BaseEventData& eventData) {
    Selectable::OnSelect(eventData);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& eventData) {
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

void InputField::OnSubmit(BaseEventData&) {
    ActivateInputField();
}

// Escape comes first, so text typed in the same frame is ignored. Typing comes before the caret
// keys and may end the edit, hence the second focus test.
void InputField::OnUpdateSelected(BaseEventData& eventData) {
    if (!focused_) return;
    eventData.Use();
    if (Input::GetKeyDown(KeyCode::Escape)) {
        // Compared before the text is overwritten. On a real change listeners get onValueChanged
        // with the restored text, then onEndEdit.
        const bool changed = text_ != originalText_;
        text_ = originalText_;
        ClampPositions();
        if (changed) ChangedByTyping();
        DeactivateInputField();
        return;
    }
    ProcessTyping(TextInput::inputString());
    if (!focused_) return;
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    // Shift keeps the anchor and so extends the selection. With anchor 1 and focus 4, Left puts
    // both at 3; Shift and Left leave the anchor at 1.
    auto moveTo = [&](int pos) {
        focus_ = std::clamp(pos, 0, length());
        if (!shift) anchor_ = focus_;
    };
    if (Input::GetKeyDown(KeyCode::LeftArrow)) moveTo(focus_ - 1);
    if (Input::GetKeyDown(KeyCode::RightArrow)) moveTo(focus_ + 1);
    if (Input::GetKeyDown(KeyCode::Home)) moveTo(0);
    if (Input::GetKeyDown(KeyCode::End)) moveTo(length());
    if (Input::GetKeyDown(KeyCode::Delete) && !readOnly) {
        if (DeleteSelection()) {
            ChangedByTyping();
        } else if (focus_ < length()) {
            // The caret stays put, as the character after it moves into its place.
            EraseAt(focus_);
            ChangedByTyping();
        }
    }
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

// Ends a running edit before the base class shuts down, so onEndEdit still runs.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace engine
