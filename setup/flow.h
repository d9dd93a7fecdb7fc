// The installer's flow, step by step: the start-up, the installation run and
// the clean-up.
#pragma once

// main's start-up up to the application directory.
void SetupStartUp(int argc, char** argv);
// The installation run after the start-up: free space, running programs, the
// move of a previous installation, the installation from the site and the
// clean-up. Ends the process.
[[noreturn]] void RunInstallation();
// The copy of the install site into the work area, then Install; its result.
int installFromSite(const char* work);
// From the joined archive to the final permissions; 1 when a checkps line of
// the package list stopped the run.
int Install();
