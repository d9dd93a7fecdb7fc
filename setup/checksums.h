// The checksums of the archive's pieces.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The site's checksum file (sha256sum's format) of the archive's pieces.
inline constexpr const char* SETUP_SUMS = "sha256sums";
inline constexpr const char* SETUP_SUMS_UPPER = "SHA256SUMS";
// Checks the pieces the joining uses against the checksum file in the work
// area, when there is one: a missing, unlisted or changed piece ends the run
// with status 1, naming it.
void CheckPieces(const std::vector<std::string>& pieces);
// The SHA-256 of the file at path in lower-case hex; empty when it cannot be
// read.
std::string Sha256Of(const std::string& path);
// The package's own checksums, which the site builder puts into the archive
// beside pkg/ (sha256sum's format, "pkg/..." names).
inline constexpr const char* SETUP_PACKAGE_SUMS = "pkg.sha256";
// The SHA-256 of the unpacked package file at path (W/pkg/...) as the site's
// builder computed it; empty when the site lists none for it. The text
// stays valid to the end of the process.
std::string_view PackageSum(std::string_view path);
