// Running programs of the package and the clean-up.
#pragma once

// 0 when none of the listed programs runs (any longer), 1 when the user quits.
int QuitForRunningProcesses(const char* list);
// The clean-up: the work area removed, then the package's admin tool run
// (RunAdminSteps, with a progress dot for each step).
void ZorvoClean(const char* work);
// The package's admin tool, when the installation in the application
// directory has one, run with -upgrade and -clean: it starts the package's
// programs again as the installation now needs them.
void RunAdminSteps(bool dots);
// Whether this run has run the package's admin tool.
bool AdminStepsRan();
