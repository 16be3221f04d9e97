#pragma once
// A preview shown by the desktop's own viewer, where there is a desktop.

// True when a desktop session is there to show a file: DISPLAY or WAYLAND_DISPLAY is set.
bool desktop_session();
// Opens the file (a DOS name) with xdg-open from an argument vector, never through a shell,
// and waits for it; its messages go into "DRAVINOX.ERR", which stays only when it fails.
// Without a desktop session nothing is started. 1 shown or nothing to show it on, 0 when it
// could not be shown (reported as a warning: the file is there all the same).
int show_on_desktop(const char* name);
