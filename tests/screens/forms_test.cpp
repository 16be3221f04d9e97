// The field framework: the one-line editor, editing and drawing of each field type, and the
// refresh of a form whose choices depend on each other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "screens/screen_support.h"

namespace {

class Forms : public ScreenTest {};

// One scripted edit and what it must leave behind. An empty result does not mean an empty field:
// it tells the caller that no new text was given. After `q` and Esc the screen still shows q, yet
// the result is empty, and Enter at once on ABC gives an empty result too.
struct LineCase {
    const char* name;
    const char* initial;
    // In mode 0 the cursor keys and Del work inside the text. In mode 1 they end the edit and come
    // back as the ending key, so `7` then Left returns Left with the text 7.
    int mode;
    std::vector<int> keys;
    int ending_key;
    const char* result;
    const char* shown;  // columns 10 to 17 of row 5 when the edit ended
    int bells;
};

TEST_F(Forms, EditLineKeys) {
    const int ins = key_insert;
    // The two full-field cases turn on the width of 6. Overtyping: 1 to 6 fill the field, 7 beeps,
    // and after Home the 0 replaces the 1, giving 023456. Inserting: 1 to 5 leave one place, the 0
    // put in at the front takes it, giving 012345, and the 9 beeps.
    const LineCase cases[] = {
        {"Enter at once keeps the old text", "ABC", 0, {key_enter}, key_enter, "", "ABC     ", 0},
        {"typing first replaces the old text", "ABC", 0, {'x', key_enter}, key_enter, "x", "x       ", 0},
        {"Right first makes the old text editable", "ABC", 0, {key_right, 'x', key_enter}, key_enter,
         "AxC", "AxC     ", 0},
        {"End appends", "ABC", 0, {key_end, 'D', key_enter}, key_enter, "ABCD", "ABCD    ", 0},
        {"insert mode shifts the rest right", "ABC", 0, {ins, key_right, 'x', key_enter}, key_enter,
         "AxBC", "AxBC    ", 0},
        {"Backspace on an emptied field brings the old text back", "ABC", 0,
         {'x', key_backspace, key_backspace, key_enter}, key_enter, "", "ABC     ", 0},
        {"Backspace inside", "ABC", 0, {key_end, key_backspace, key_enter}, key_enter, "AB", "AB      ", 0},
        {"Del removes under the cursor", "ABC", 0, {key_home, key_delete, key_enter}, key_enter, "BC",
         "BC      ", 0},
        {"Del at the end does nothing", "ABC", 0, {key_end, key_delete, key_delete, key_enter}, key_enter,
         "ABC", "ABC     ", 0},
        {"Left stops at the start", "AB", 0, {key_left, key_left, 'z', key_enter}, key_enter, "zB",
         "zB      ", 0},
        {"a full field takes overtyping but no extra character", "", 0,
         {'1', '2', '3', '4', '5', '6', '7', key_home, '0', key_enter}, key_enter, "023456", "023456  ", 1},
        {"in insert mode a full field refuses characters", "", 0,
         {ins, '1', '2', '3', '4', '5', key_home, '0', '9', key_enter}, key_enter, "012345", "012345  ", 1},
        {"Tab ends the edit", "ABC", 0, {'q', key_tab}, key_tab, "q", "q       ", 0},
        {"PgDn ends the edit", "ABC", 0, {key_page_down}, key_page_down, "", "ABC     ", 0},
        {"Esc", "ABC", 0, {'q', key_escape}, key_escape, "", "q       ", 0},
        {"a key without a meaning beeps", "ABC", 0, {key_ctrl_left, key_enter}, key_enter, "", "ABC     ", 1},
        {"cursor keys end the edit in mode 1", "ABC", 1, {'7', key_left}, key_left, "7", "7       ", 0},
        {"Del ends the edit in mode 1", "ABC", 1, {key_delete}, key_delete, "", "ABC     ", 0},
    };
    for (const LineCase& c : cases) {
        // Insert mode outlives an edit, so it has to be dropped between cases. Left on from the
        // earlier insert case, it would make the full overtyping case refuse its 0 and beep twice.
        form_state = FormState{};
        clear_window();
        console.keys.assign(c.keys.begin(), c.keys.end());
        // The console counts beeps across all cases, so each case compares the difference.
        int bells = console.bells;
        // edit_line is given no position; it edits where the cursor stands, so this must come
        // before the call.
        goto_xy(10, 5);
        char result[edit_line_capacity];
        EXPECT_EQ(edit_line(c.initial, result, 6, c.mode), c.ending_key) << c.name;
        EXPECT_STREQ(result, c.result) << c.name;
        // Eight cells are compared for a field of six, so anything written just past its right
        // end, or left over from a longer text, shows up.
        EXPECT_EQ(cells(console, 10, 5, 8), c.shown) << c.name;
        EXPECT_EQ(console.bells - bells, c.bells) << c.name;
        // Proves that the edit ran to the last scripted key and did not end on an earlier one.
        EXPECT_TRUE(console.keys.empty()) << c.name;
    }
}

TEST_F(Forms, InsertModeStaysForLaterEdits) {
    // One queue serves both edits: the first takes Insert and Enter, the second the rest. Home
    // comes before x because a character typed first would replace the whole old text. With insert
    // mode still on, x goes in front of AB; overtyping would give xB.
    keys({key_insert, key_enter, key_home, 'x', key_enter});
    char result[edit_line_capacity];
    edit_line("AB", result, 6, edit_inside);
    EXPECT_TRUE(form_state.insert_mode);
    edit_line("AB", result, 6, edit_inside);
    EXPECT_STREQ(result, "xAB");
}

TEST_F(Forms, TheCursorFollowsTheEditAfterEveryChange) {
    // The first Right does two things: it makes the old text editable and moves the cursor, hence
    // column 21 at the second step. The x then overtypes the C and moves on to column 23.
    keys({key_right, key_right, 'x', key_enter});
    goto_xy(20, 3);
    char result[edit_line_capacity];
    edit_line("ABCD", result, 6, edit_inside);
    // The cursor before each key: the start, then one and two to the right, then after x.
    ASSERT_EQ(console.steps.size(), 4u);
    const int columns[] = {20, 21, 22, 23};
    // A step is the screen as it stood when a key was awaited, so four keys give four steps, and
    // step 0 is the screen before the first key.
    for (std::size_t step = 0; step < 4; ++step) {
        EXPECT_EQ(console.at(step).cursor_column, columns[step]) << step;
        EXPECT_EQ(console.at(step).cursor_row, 3) << step;
    }
}

TEST_F(Forms, ALongOldTextIsClearedWhenTypingReplacesIt) {
    // 45 characters are seven more than the 38 the field takes. One typed letter has to remove all
    // that was drawn of them, so the whole row is compared, not just the field's first cells.
    std::string initial(45, 'N');
    keys({'a', key_enter});
    goto_xy(24, 5);
    char result[edit_line_capacity];
    edit_line(initial.c_str(), result, 38, edit_inside);
    EXPECT_EQ(console.row_trimmed(5), std::string(23, ' ') + "a");
    EXPECT_EQ(console.row_trimmed(6), "");  // cut at the edge, never wrapped
}

// Counts the calls of a validate callback and what it was given.
struct Seen {
    int calls = 0;
    long number = 0;
    std::string text;
    double real = 0;
    // The answer note_input gives to edit_field. 0 rejects the input and the value stays; 1 stores
    // it and the ending key is returned; 8 stores it too, but edit_field then returns 8 in place
    // of the key.
    int verdict = 1;
};
// Global because a validate callback receives just the input and the descriptor, with no way to
// reach a test's own variables.
Seen seen;

// Copies the input so that a test can look at it after the edit has ended. Text and real are
// pointers that may be null, as not every field type supplies both; a null is noted as an empty
// string or 0.
int note_input(const FieldInput& input, FieldDescriptor&) {
    ++seen.calls;
    seen.number = input.number;
    seen.text = input.text ? input.text : "";
    seen.real = input.real ? *input.real : 0;
    return seen.verdict;
}

TEST_F(Forms, NumberFields) {
    struct Case {
        const char* name;
        uint16_t value;
        std::vector<int> keys;
        int verdict;
        int result;
        uint16_t stored;
        int calls;
        // Wider than the stored uint16_t, so that -1 for "no number" cannot be mistaken for a
        // value such as 65535.
        long given;
    };
    // A result is either the ending key or the verdict that took its place. With `7`, Down and
    // verdict 8, the 7 is stored and 8 is returned, so the Down is not reported. Enter at once and
    // Esc never reach the callback, hence 0 calls.
    const Case cases[] = {
        {"Enter at once keeps the value, unchecked", 80, {key_enter}, 1, key_enter, 80, 0, 0},
        {"a new number is checked and stored", 80, {'1', '2', '0', key_enter}, 1, key_enter, 120, 1, 120},
        {"a rejected number is not stored", 80, {'9', '9', key_enter}, 0, 0, 80, 1, 99},
        {"a redraw is asked for", 80, {'7', key_down}, 8, 8, 7, 1, 7},
        {"no number at all comes as -1", 80, {'x', key_enter}, 0, 0, 80, 1, -1},
        {"Esc keeps the value", 80, {'5', key_escape}, 1, key_escape, 80, 0, 0},
    };
    for (const Case& c : cases) {
        seen = Seen{};
        seen.verdict = c.verdict;
        // The field edits through a pointer, so it needs a writable copy; the case itself is
        // const.
        uint16_t value = c.value;
        FieldDescriptor field;
        field.column = 10;
        field.row = 17;
        field.label = 157;  // "record length"
        field.type = field_number;
        field.value = &value;
        field.validate = note_input;
        console.keys.assign(c.keys.begin(), c.keys.end());
        EXPECT_EQ(edit_field(field), c.result) << c.name;
        EXPECT_EQ(value, c.stored) << c.name;
        EXPECT_EQ(seen.calls, c.calls) << c.name;
        if (c.calls) {
            EXPECT_EQ(seen.number, c.given) << c.name;
        }
    }
}

TEST_F(Forms, NumberFieldShowsLabelValueAndAnEmptyEditFor65535) {
    // The largest uint16_t stands for "no value": the row shows the label alone while the field is
    // edited, not 65535.
    uint16_t value = 65535;
    FieldDescriptor field;
    field.column = 10;
    field.row = 17;
    field.label = 157;
    field.type = field_number;
    field.value = &value;
    keys({key_enter});
    edit_field(field);
    EXPECT_EQ(console.trimmed_at(0, 17), std::string(9, ' ') + "record length");
    EXPECT_EQ(console.attribute_at_step(0, 10, 17), 7);
    // The descriptor holds a pointer, so the new value is seen without setting the field up again.
    // The label takes columns 10 to 22, and 42 is set to the right, ending in column 28.
    value = 42;
    display_field(field);
    EXPECT_EQ(console.row_trimmed(17), std::string(9, ' ') + "record length    42");
}

TEST_F(Forms, LeaderChoiceEndsAtColumn69) {
    FieldDescriptor field;
    field.column = 9;
    field.row = 4;
    field.label = 32;  // "Language"
    field.type = field_leader_choice;
    field.value = &live_configuration.language;
    field.choices = choice_lists.language;
    display_field(field);
    // "Language", a blank, dots, a blank, then "English" in columns 63 to 69.
    std::string row = console.row_text(4);
    // String offsets are one less than screen columns. The label fills columns 9 to 16, a blank
    // 17, the 44 dots 18 to 61, a blank 62, and the seven letters of the choice 63 to 69.
    EXPECT_EQ(row.substr(8, 8), "Language");
    EXPECT_EQ(row.substr(16, 1), " ");
    EXPECT_EQ(row.substr(17, 44), std::string(44, '.'));
    EXPECT_EQ(row.substr(61, 1), " ");
    EXPECT_EQ(row.substr(62, 7), "English");
    EXPECT_EQ(console.row_trimmed(4).size(), 69u);
    for (int column : {9, 20, 63}) EXPECT_EQ(console.attribute_at(column, 4), 7) << column;

    // While editing, the choice is light cyan with the cursor on it; Space steps.
    keys({key_space, key_enter});
    EXPECT_EQ(edit_field(field), key_enter);
    EXPECT_EQ(console.attribute_at_step(0, 63, 4), 11);
    EXPECT_EQ(console.attribute_at_step(0, 62, 4), 7);
    EXPECT_EQ(console.at(0).cursor_column, 63);
    // "Russian" has as many letters; the leader keeps its length.
    EXPECT_EQ(console.row_at(1, 4).substr(62, 7), "Russian");
    EXPECT_EQ(live_configuration.language, 1);
}

TEST_F(Forms, ChoiceKeys) {
    // Output units with AP-7252A offers: only full step (3) and half step (4).
    struct Case {
        const char* name;
        std::vector<int> keys;
        int result;
        int16_t stored;
        int bells;
    };
    const Case cases[] = {
        {"Space skips the withheld entries and wraps", {key_space, key_space, key_enter}, key_enter, 3, 0},
        {"Space then Up accepts", {key_space, key_up}, key_up, 4, 0},
        {"Left and Right accept too", {key_right}, key_right, 3, 0},
        {"Esc keeps the value", {key_space, key_escape}, key_escape, 3, 0},
        {"Tab beeps in a choice field", {key_tab, key_page_down, key_enter}, key_enter, 3, 2},
    };
    for (const Case& c : cases) {
        // An earlier case leaves half step stored, so each case must start again from full step.
        // From 3, the first Space goes to 4 and the second passes the withheld entries back to 3.
        live_configuration.output_units = units_full_step;
        FieldDescriptor field;
        field.column = 10;
        field.row = 14;
        field.type = field_inline_choice;
        field.value = &live_configuration.output_units;
        field.choices = choice_lists.output_units;
        console.keys.assign(c.keys.begin(), c.keys.end());
        int bells = console.bells;
        EXPECT_EQ(edit_field(field), c.result) << c.name;
        EXPECT_EQ(live_configuration.output_units, c.stored) << c.name;
        EXPECT_EQ(console.bells - bells, c.bells) << c.name;
    }
}

TEST_F(Forms, SpaceOnAListWithOneOfferedEntryStaysOnIt) {
    live_configuration.output_coordinates = coordinates_incremental;  // AP output: Absolute withheld
    FieldDescriptor field;
    field.column = 57;
    field.row = 14;
    field.type = field_inline_choice;
    field.value = &live_configuration.output_coordinates;
    field.choices = choice_lists.output_coordinates;
    // With Absolute withheld, the search for the next offered entry has to come round to the entry
    // it started from. The three keys give three steps, and the text must be the same in each.
    keys({key_space, key_space, key_enter});
    edit_field(field);
    EXPECT_EQ(live_configuration.output_coordinates, coordinates_incremental);
    for (std::size_t step = 0; step < 3; ++step)
        EXPECT_EQ(console.row_at(step, 14).substr(56, 13), "  Incremental") << step;
}

TEST_F(Forms, ChoiceValidateRejectsOrAsksForARedraw) {
    for (int verdict : {0, 8, 13}) {
        seen = Seen{};
        seen.verdict = verdict;
        int16_t value = 0;
        FieldDescriptor field;
        field.column = 6;
        field.row = 9;
        field.type = field_choice;
        field.value = &value;
        field.choices = choice_lists.paper_size;
        field.validate = note_input;
        keys({key_space, key_enter});
        // Of these verdicts only 0 and 8 are passed on as the result. With 13 the value is stored
        // as for any acceptance and the ending key is returned.
        int expected = verdict == 13 ? key_enter : verdict;
        EXPECT_EQ(edit_field(field), expected) << verdict;
        EXPECT_EQ(seen.number, 2) << verdict;  // A3: A is withheld
        EXPECT_EQ(value, verdict == 0 ? 0 : 2) << verdict;
    }
}

TEST_F(Forms, TextFieldsCallValidateEvenWhenEmpty) {
    char buffer[edit_line_capacity] = "OLD.CFG";
    FieldDescriptor field;
    field.column = 11;
    field.row = 22;
    field.label = 49;  // "Enter configuration filename : "
    field.type = field_text;
    field.value = buffer;
    field.choices = buffer;
    field.validate = note_input;
    keys({key_enter});
    EXPECT_EQ(edit_field(field), key_enter);
    EXPECT_EQ(seen.calls, 1);
    // The callback gets the typed text, not the old one, so Enter at once hands it an empty
    // string. Accepting that leaves the buffer alone rather than emptying it.
    EXPECT_EQ(seen.text, "");
    EXPECT_STREQ(buffer, "OLD.CFG");

    keys({'n', 'e', 'w', key_tab});
    EXPECT_EQ(edit_field(field), key_tab);
    EXPECT_EQ(seen.text, "new");
    EXPECT_STREQ(buffer, "new");
    // The label in light grey, the text from the column after it in light cyan.
    EXPECT_EQ(console.trimmed_at(0, 22), std::string(10, ' ') + "Enter configuration filename : OLD.CFG");
    EXPECT_EQ(console.attribute_at_step(0, 11, 22), 7);
    // Steps count on across edits: the first edit took one key, so step 1 is the start of the
    // second. The label is 31 characters long from column 11, which puts the text at column 42.
    EXPECT_EQ(console.attribute_at_step(1, 42, 22), 11);

    seen.verdict = 0;
    keys({'b', 'a', 'd', key_enter});
    EXPECT_EQ(edit_field(field), 0);
    EXPECT_STREQ(buffer, "new");
    // The rejected text never reached the buffer, so drawing the field again brings back the last
    // accepted name, now in the colour of a field that is not being edited.
    display_field(field);
    EXPECT_EQ(console.row_trimmed(22), std::string(10, ' ') + "Enter configuration filename : new");
    EXPECT_EQ(console.attribute_at(42, 22), 10);
}

TEST_F(Forms, RealFields) {
    struct Case {
        const char* name;
        int16_t type;
        int16_t paper_system;
        // Its length also sets how many cells are compared, so the leading blanks check the
        // alignment: seven cells for a length, six for a scale.
        const char* shown;
        std::vector<int> keys;
        double stored;
        bool nan_given;
    };
    const Case cases[] = {
        {"metric lengths show two decimals", field_length, paper_metric, "  12.50", {key_enter}, 12.5, false},
        {"US lengths show three", field_length, paper_us, " 12.500", {key_enter}, 12.5, false},
        {"a scale shows three", field_scale, paper_metric, "12.500", {key_enter}, 12.5, false},
        {"a new value is stored", field_scale, paper_metric, "12.500", {'2', '.', '5', key_enter}, 2.5, false},
        {"text that is no number comes as NaN", field_length, paper_metric, "  12.50", {'x', key_enter}, 12.5,
         true},
    };
    for (const Case& c : cases) {
        seen = Seen{};
        seen.verdict = 1;
        // Selects the decimals of a length, two for metric and three for US. A scale does not
        // follow it and shows three under metric as well.
        live_configuration.paper_system = c.paper_system;
        double value = 12.5;
        FieldDescriptor field;
        field.column = 22;
        field.row = 12;
        field.type = c.type;
        field.value = &value;
        // Notes the input but gives its own verdict: NaN is rejected, so typing x leaves 12.5 in
        // place. It reads the real without a null check, which relies on length and scale fields
        // supplying one.
        field.validate = [](const FieldInput& input, FieldDescriptor& f) {
            note_input(input, f);
            return std::isnan(*input.real) ? 0 : 1;
        };
        display_field(field);
        EXPECT_EQ(cells(console, 22, 12, std::string(c.shown).size()), c.shown) << c.name;
        console.keys.assign(c.keys.begin(), c.keys.end());
        edit_field(field);
        EXPECT_EQ(value, c.stored) << c.name;
        if (c.nan_given) {
            // NaN is not equal even to itself, so it cannot be listed as an expected value and
            // compared like the others.
            EXPECT_TRUE(std::isnan(seen.real)) << c.name;
        }
    }
}

int hidden_always(FieldDescriptor&) { return 1; }
int drawn = 0;
void draw_counted(FieldDescriptor&) { ++drawn; }

TEST_F(Forms, DisplayClearsHiddenFieldsCallsDrawCallbacksAndClearsTheKeyHelpRow) {
    goto_xy(1, key_help_row);
    put_text("old key help");
    goto_xy(1, 7);
    put_text("0123456789ABCDEFGHIJ");
    FieldDescriptor hidden;
    hidden.column = 11;
    hidden.row = 7;
    hidden.type = field_inline_choice;
    hidden.is_hidden = hidden_always;
    // Hiding clears from the field's own column to the right and leaves what stands before it: of
    // the 20 characters the first ten remain. The key help row is filled beforehand to show that a
    // hidden field does not touch it.
    display_field(hidden);
    EXPECT_EQ(console.row_trimmed(7), "0123456789");
    EXPECT_EQ(console.row_trimmed(key_help_row), "old key help");  // a hidden field ends there

    FieldDescriptor special;
    special.column = 64;
    special.row = 9;
    special.type = field_short_text;
    // The callback draws in place of the usual display, so the field needs no value here. Unlike
    // the hidden field, this one goes on to clear the key help row.
    special.draw = draw_counted;
    drawn = 0;
    display_field(special);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(console.row_trimmed(key_help_row), "");
}

int16_t hide_second = 1;
int second_hidden(FieldDescriptor&) { return hide_second; }

TEST_F(Forms, RefreshMovesWithheldChoicesOnAndDrawsTheConfigurationScreen) {
    live_configuration.paper_size = paper_a0;  // withheld for AP-7252A output
    // Differs from the block size text on purpose: if the hidden number field were drawn on row
    // 17, the row would end in 80 and not in 1024.
    live_configuration.output_record_length = 80;
    live_configuration.ap_block_size = 0;
    // Three descriptors are filled in and the fourth keeps its defaults; refresh_form is given no
    // count.
    FieldDescriptor form[4];
    form[0].column = 9;
    form[0].row = 20;
    form[0].label = 48;
    form[0].type = field_leader_choice;
    form[0].value = &live_configuration.paper_size;
    form[0].choices = choice_lists.paper_size;
    // Two fields on one row: a hidden one must not wipe the visible one.
    form[1].column = 10;
    form[1].row = 17;
    form[1].label = 41;
    form[1].type = field_leader_choice;
    form[1].value = &live_configuration.ap_block_size;
    form[1].choices = choice_lists.ap_block_size;
    form[2].column = 10;
    form[2].row = 17;
    form[2].label = 41;
    form[2].type = field_number;
    form[2].value = &live_configuration.output_record_length;
    form[2].is_hidden = second_hidden;

    // The activity decides only whether the form is drawn. Withheld choices are moved on either
    // way, so A0 becomes A4 here although row 20 stays empty.
    program_state.activity = activity_main_menu;
    refresh_form(form);
    EXPECT_EQ(live_configuration.paper_size, paper_a4);  // moved on, wrapping
    EXPECT_EQ(console.row_trimmed(20), "");               // not the configuration screen: nothing drawn

    program_state.activity = activity_configuration_screen;
    refresh_form(form);
    EXPECT_EQ(console.row_trimmed(20).substr(8, 18), "Default paper size");
    // The hidden field comes after the visible one and starts in the same column, so clearing it
    // as display_field does would wipe the row just drawn. The 1024 at the end shows that the
    // visible choice survived.
    EXPECT_EQ(console.row_trimmed(17).substr(console.row_trimmed(17).size() - 4), "1024");
}

}  // namespace
