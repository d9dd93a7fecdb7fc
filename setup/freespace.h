// The free-space check of the work area and the target.
#pragma once

// Returns when there is room; otherwise says where and how much and ends the
// process with status 0.
void FreeSpaceForInstall(const char* work, const char* target, const char* maker);
