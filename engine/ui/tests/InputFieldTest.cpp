/*
 * Checks text entry from focus to the end of an edit: typing, deleting, filtering, masking and the
 * notices sent to listeners. Typed text is queued and handed over by running a frame, or passed
 * straight to the field in the tests of filtering and bad bytes. The fixture's listeners collect
 * changed and ended texts in two lists, and a label shows what the field displays. Those listeners
 * point into the fixture, so the objects must be destroyed before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/LogCapture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/tests/UiFixture.h"

using namespace engine;
using namespace engine::test;

namespace {

class InputFieldTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        field = Panel("Name", canvasRect(), {0, 100}, {200, 30})
                    ->gameObject()
                    ->AddComponent<InputField>();
        // The field writes what it shows into this separate Text, so a test can compare the shown
        // text with the stored one.
        label = Element("Text", RT(field), {}, {200, 30})->gameObject()->AddComponent<Text>();
        field->textComponent = label;
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ended.push_back(t); });
    }
    // The field's listeners write into this fixture, and a focused field ends its edit
    // when it goes: the objects go before the fixture does.
    void TearDown() override { Runtime::Get().Reset(); }
    // Without the frame the text would only wait in the queue; checks after this call see it
    // applied.
    void Type(const std::string& text) {
        TextInput::Type(text);
        Frame();
    }

    InputField* field = nullptr;
    Text* label = nullptr;
    // One entry per change, in order, so typing several characters in one go leaves a trace of
    // each step.
    std::vector<std::string> changes;
    std::vector<std::string> ended;
};

TEST_F(InputFieldTest, PressFocusesTypingEditsReturnEnds) {
    EXPECT_FALSE(InputField::AnyFocused());
    Click(Centre(field));
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(InputField::AnyFocused());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), field->gameObject());

    Type("Héro");
    EXPECT_EQ(field->text(), "Héro");
    EXPECT_EQ(label->text, "Héro");
    // Counts characters, not bytes: "Héro" is four characters but five bytes in UTF-8.
    EXPECT_EQ(field->caretPosition(), 4);
    EXPECT_EQ(changes, (std::vector<std::string>{"H", "Hé", "Hér", "Héro"}));

    Type("\b\b");  // backspace takes whole characters, not bytes
    EXPECT_EQ(field->text(), "Hé");
    // In this field Return ends the edit instead of adding a line break, and the listeners get the
    // final text once.
    Type("\n");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Hé"}));
    Type("x");  // nobody listens any more
    EXPECT_EQ(field->text(), "Hé");
    EXPECT_FALSE(InputField::AnyFocused());
}

TEST_F(InputFieldTest, FocusSelectsAllSoTypingReplaces) {
    field->SetText("1");
    Click(Centre(field));
    // The click selected the old "1", so the first key replaces it. Without the selection the
    // result would still contain the 1.
    Type("25");
    EXPECT_EQ(field->text(), "25");
    // Pressing elsewhere ends the edit.
    Click({5, 5});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"25"}));
}

TEST_F(InputFieldTest, EscapeRestoresAndHidingEndsTheEdit) {
    field->SetText("keep");
    Click(Centre(field));
    // Replaces the selected "keep", so there is a real change for Escape to take back.
    Type("gone");
    InputFeed::PressKey(KeyCode::Escape);
    Frame();
    InputFeed::ReleaseKey(KeyCode::Escape);
    EXPECT_EQ(field->text(), "keep");
    EXPECT_FALSE(field->isFocused());

    Click(Centre(field));
    ASSERT_TRUE(field->isFocused());
    // Hiding must drop both focus and selection at once: no frame runs before the checks. A hidden
    // field that kept the focus would go on counting as the place where typing goes.
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(InputField::AnyFocused());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
}

TEST_F(InputFieldTest, ContentTypesAndLimitFilterTypedAndSetText) {
    struct Case {
        InputField::ContentType type;
        int limit;
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {InputField::ContentType::Standard, 5, "abcdefg", "abcde"},
        {InputField::ContentType::IntegerNumber, 0, "-1a2-3", "-123"},
        {InputField::ContentType::DecimalNumber, 0, "1.2.3", "1.23"},
        {InputField::ContentType::Pin, 0, "12ab34", "1234"},
        {InputField::ContentType::Alphanumeric, 0, "a b_c9", "abc9"},
        {InputField::ContentType::Name, 0, "jOHN  o'neil", "John O'neil"},
    };
    // Each case is checked twice, through typing and through SetText, since both ways must end in
    // the same text. A limit of 0 means no limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The type and the limit are set before any text, so the filter in force is this case's
        // own. Emptying the field then removes the result of the case before.
        field->contentType = c.type;
        field->characterLimit = c.limit;
        field->SetText("");
        field->ActivateInputField();
        field->ProcessTyping(c.typed);
        // For example, "-1a2-3" keeps the leading minus but loses the letter and the second minus.
        // As a name, "jOHN  o'neil" gets a capital at the start of each word, small letters after
        // it and a single space.
        EXPECT_EQ(field->text(), c.result);
        field->SetText(c.typed);
        EXPECT_EQ(field->text(), c.result);
        // Ends the edit so that the next case starts with an unfocused field.
        field->DeactivateInputField();
    }
    // A single-line field drops line breaks from set text.
    field->contentType = InputField::ContentType::Standard;
    field->characterLimit = 0;
    field->SetText("two\nlines");
    EXPECT_EQ(field->text(), "twolines");
}

TEST_F(InputFieldTest, PasswordsShowMaskedAndBadBytesAreDropped) {
    field->contentType = InputField::ContentType::Password;
    field->SetText("pw");
    EXPECT_EQ(label->text, "**");

    field->contentType = InputField::ContentType::Standard;
    field->SetText("");
    field->ActivateInputField();
    LogCapture log;
    // The bytes ff and fe never occur in valid UTF-8. Both are dropped while the good characters
    // around them stay, and the log names the field so that the source can be found.
    field->ProcessTyping("ok\xff\xfe!");
    EXPECT_EQ(field->text(), "ok!");
    EXPECT_TRUE(log.Contains("Name"));
    EXPECT_TRUE(log.Contains("not valid UTF-8"));
}

TEST_F(InputFieldTest, CaretKeysMoveAndDeleteWorksForward) {
    // With everything selected on focus, the keys would act on the whole text instead of at the
    // caret.
    field->onFocusSelectAll = false;
    field->SetText("abc");
    Click(Centre(field));
    ASSERT_EQ(field->caretPosition(), 3);
    InputFeed::PressKey(KeyCode::Home);
    Frame();
    InputFeed::ReleaseKey(KeyCode::Home);
    // Home has put the caret before the a, so deleting forward removes that a; backspace would
    // find nothing there.
    InputFeed::PressKey(KeyCode::Delete);
    Frame();
    InputFeed::ReleaseKey(KeyCode::Delete);
    EXPECT_EQ(field->text(), "bc");
    // Goes in before the b, which shows that Delete left the caret at the start.
    Type("X");
    EXPECT_EQ(field->text(), "Xbc");
}

}  // namespace
