// The directories of an installation: the application directory and the
// /usr/Zorvo/qvxx link, the spool directories, and the move of a previous
// installation to a new target.
#pragma once

void createInstallationDirectories(const char* target);
void createSpoolDirectories(const char* spool);
// Whether the target and the previous installation are one directory.
bool SameDirectory(const char* target, const char* current);
void MovePreviousInstallation();
