#pragma once
// The configuration screen: the live configuration as one form of 24 fields, loading another
// configuration file, and the offer to save on leaving.
#include "screens/forms.h"

constexpr int configuration_field_count = 24;
// The form, ended by a field whose column is 0.
extern FieldDescriptor configuration_form[configuration_field_count + 1];

// 0 when the user asked to save and the save failed, else 1.
int configuration_screen();
// Withheld choices move on and, while the screen is up, every field is drawn again.
void refresh_configuration_form();
// Lets the configuration draw the screen again when a setting changes under it.
void install_configuration_screen_hooks();
