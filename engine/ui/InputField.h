#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Graphic;
class Text;

/// An editable line (or block) of text. Pressing it selects and focuses it; while
/// focused it takes the frame's typed text (TextInput): characters insert at the
/// caret (replacing the selection), '\b' deletes backwards, return ends the edit
/// (or adds a line break in a multi-line field), Escape ends it restoring the text it
/// had when focused; Delete, Left, Right, Home and End work as keys. Typed text that is
/// not valid UTF-8 is dropped with a warning naming the field.
///
/// Text is UTF-8; caret and selection positions count characters (code points).
class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler {
public:
    enum class ContentType {
        Standard,
        Autocorrected,
        IntegerNumber,
        DecimalNumber,
        Alphanumeric,
        Name,
        EmailAddress,
        Password,
        Pin,
    };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    /// Shows the text (masked for passwords); written on every change.
    Ref<Text> textComponent;
    /// Shown while the text is empty.
    Ref<Graphic> placeholder;
    /// Characters at most; 0 = no limit.
    int characterLimit = 0;
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    /// Focusing selects the whole text, so typing replaces it.
    bool onFocusSelectAll = true;
    char32_t asteriskChar = U'*';

    /// Every change of the text.
    StringEvent onValueChanged;
    /// The edit ended (return, Escape, focus lost); carries the final text.
    StringEvent onEndEdit;
    /// Return ended the edit; runs before onEndEdit.
    StringEvent onSubmit;

    const std::string& text() const { return text_; }
    /// Validated for the content type, cut to the line type and the limit; runs
    /// onValueChanged when that changes the text.
    void SetText(std::string_view value);
    void SetTextWithoutNotify(std::string_view value);

    bool isFocused() const { return focused_; }
    /// Focuses the field (and selects it in the event system).
    void ActivateInputField();
    /// Ends the edit: focus goes, onEndEdit runs.
    void DeactivateInputField();

    int caretPosition() const { return focus_; }
    /// Clamped to the text; clears the selection.
    void SetCaretPosition(int position);
    /// Selects the whole text, so that typing replaces it.
    void SelectAll();
    int selectionAnchorPosition() const { return anchor_; }
    int selectionFocusPosition() const { return focus_; }
    bool multiLine() const { return lineType != LineType::SingleLine; }

    /// Applies typed characters as TextInput delivers them; the field does this itself
    /// each frame while focused.
    void ProcessTyping(std::string_view typed);

    /// Some enabled input field has focus (typing goes to it).
    static bool AnyFocused();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Set(std::string_view value, bool sendCallback);
    /// The character accepted at `pos` of the current text, or 0 to refuse it.
    char32_t Validate(char32_t c, int pos) const;
    bool Insert(char32_t c);
    bool DeleteSelection();
    /// Removes the character at index (0..length-1); the caret is the caller's to move.
    void EraseAt(int index);
    void ChangedByTyping();
    void UpdateLabel();
    int length() const;
    void ClampPositions();

    std::string text_;
    std::string originalText_;
    bool focused_ = false;
    int anchor_ = 0;
    int focus_ = 0;
};

}  // namespace engine
