#pragma once
// The graphics view's screen: the plot file to view and the mirror image.

// 1 to view the chosen file (it is open), 27 when the user left with Esc.
int choose_view_file();
