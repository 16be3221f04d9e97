#pragma once
// Form fields: where a field sits, what it edits, how it is drawn and checked, and which key
// help goes with it. Every screen is a table of these, ended by a field whose column is 0.
#include <cstdint>

#include "config/configuration.h"
#include "messages/reporting.h"

enum FieldType : int16_t {
    field_number = 0,         // unsigned 16-bit number, "%6u"
    field_leader_choice = 2,  // choice behind a dotted leader, ending at column 69
    field_choice = 3,         // choice right after the label, the rest of the row cleared
    field_inline_choice = 4,  // choice right after the label, several on one row
    field_text = 5,           // text of 38 characters, shown in light green
    field_short_text = 6,     // text of 3 characters, drawn by its callback
    field_length = 7,         // real, "%7.2f" on metric paper, else "%7.3f"
    field_short_real = 8,     // real of 6 characters, "%6.1f" while editing
    field_scale = 9,          // real, "%.3f"
};

// Results of validate callbacks besides the ending key.
constexpr int field_rejected = 0;
constexpr int field_redraw = 8;

struct FieldDescriptor;
// What a validate callback is given: the number (types 0, 2 to 4), the typed text (5, 6) or
// the new real (7 to 9). A typed number that holds no number at all comes as -1 (type 0) or
// as NaN (types 7 to 9), which every range check refuses.
struct FieldInput {
    long number = 0;
    const char* text = nullptr;
    double* real = nullptr;
};
// 0 rejects (nothing stored), 8 accepts and asks for a redraw of the screen, else accepts.
using FieldValidate = int (*)(const FieldInput& input, FieldDescriptor& field);
using FieldDraw = void (*)(FieldDescriptor& field);
using FieldHidden = int (*)(FieldDescriptor& field);

struct FieldDescriptor {
    int16_t column = 0;  // of the label, 1-based; 0 ends a form
    int16_t row = 0;
    int16_t label = 0;   // message number, 0 for none
    int16_t type = 0;
    TextSegment key_help[6] = {};
    // uint16_t for type 0, int16_t for choices, an 80-byte name buffer for texts (or null),
    // double for reals.
    void* value = nullptr;
    // The choice list (types 2 to 4), or the text shown when editing starts (types 5, 6).
    const void* choices = nullptr;
    FieldValidate validate = nullptr;
    FieldDraw draw = nullptr;
    FieldHidden is_hidden = nullptr;
};

// Lives for the whole process: overwrite at start, Ins toggles it.
struct FormState {
    bool insert_mode = false;
};
extern FormState form_state;

constexpr int edit_line_capacity = 80;  // result buffers hold 79 characters and the end
enum EditLineMode : int { edit_inside = 0, edit_cursor_keys_end = 1 };

// Edits one line at the cursor; the result (edit_line_capacity bytes) is empty when the user
// changed nothing. Returns the key that ended the edit.
int edit_line(const char* initial, char* result, int width, int mode);
// Returns the ending key, 0 when validate rejected the input, 8 when it asked for a redraw.
int edit_field(FieldDescriptor& field);
void display_field(FieldDescriptor& field);
// Edits a field until it ends with Enter, then draws it; false when it was left with Esc.
bool edit_field_until_enter(FieldDescriptor& field);
// Withheld choices move on to the next offered value; on the configuration screen every
// field is drawn again (hidden ones cleared first).
void refresh_form(FieldDescriptor* form);

// The text of a choice field's current value ("" outside its list).
const char* choice_text(const FieldDescriptor& field);
bool field_hidden(FieldDescriptor& field);
// Writes text at the cursor, cut at the right edge of the window instead of wrapping.
void put_clipped(const char* text);
// A real typed into a field: as the C library reads one, NaN when no number is there.
double typed_real(const char* text);
