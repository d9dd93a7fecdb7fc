// Running programs of the package and the clean-up.
#pragma once

// 0 when none of the listed programs runs (any longer), 1 when the user quits.
int QuitForRunningProcesses(const char* list);
void ZorvoClean(const char* work);
