// Solaris package upgrade.
#pragma once

// Returns 1.
int upgradeSolarisPackage(const char* pkgName, const char* pkgDir);
