// Internals of the help menu shared with its tests: the size of the terminal
// that a long page is cut into screenfuls for.
#pragma once

// The terminal's lines and columns as the help menu counts them; 0 until the
// help menu first asks the terminal (tests set them).
extern int TtyHelpLines;
extern int TtyHelpCols;
