#pragma once
// The file picker: the files matching a name with "*" or "?", five to a row in a framed
// window, one taken with Enter. Pen-file sets show once, as BASE.P??.

enum PickMode : int { pick_plain_files = 0, pick_pen_file_groups = 1 };

// 1 with the chosen path in result (80 bytes; it may be the pattern's own buffer), 0 when
// nothing matched (reported) or the user pressed Esc.
int pick_file(char* result, const char* pattern, int mode);
