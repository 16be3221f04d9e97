#pragma once
// The text file viewer of the main menu: the run report or the P-CAD programs' log in a framed
// window, scrolled by lines, pages and sideways.

// The first column shown; it stays as it was from one view to the next.
struct TextViewerState {
    int first_column = 1;
};
extern TextViewerState text_viewer_state;

// 1 after the user closed the viewer with Esc; 0 for an empty file or a failure (reported).
int view_text_file(const char* name);
