// The archive: its pieces joined in the work area, uncompressed and unpacked.
#pragma once

inline constexpr const char* SETUP_ARCHIVE = "LinuxppcQvxx";
// Joins the pieces the disks file names into the compressed archive.
void genZFile();
// Joins, uncompresses and unpacks the archive in the work area.
void UnpackArchive();
