// Whether the installation may start: root, and an older daemon in the way.
#pragma once

// 1 when the installation may go on, 0 when the user is not root (text 35 is
// shown and flExitTextMenu set). When the application directory holds
// OmbrinD or OmbrinDStop, an older print daemon of the package is installed:
// text 62 is shown and text 63 asks whether to go on, until the first word
// of the answer line is one of "y", "yes", "n" or "no", in small letters
// (blanks and tabs before it are skipped; of a line longer than 511
// characters the rest is passed over). Any other answer, or none, asks
// text 63 again. "y" and "yes" go on. "n" and "no" end the installer at once
// with status 0, before anything is installed or removed; so does the end of
// standard input, after a line feed.
int readyForInstallation();
// Asks the question of text n as the older-daemon question is asked; true
// for "y" or "yes", false for "n", "no" or the end of the input.
bool AnswerIsYes(int n);
