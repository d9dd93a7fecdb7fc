// The install site: its disks file and the copy of the listed files into a
// fresh work area.
#pragma once

inline constexpr const char* SETUP_SPOOL_DIR = "/var/spool/Zorvo";
// Reads the disks file of dir ("disks", else "DISKS", whose names are taken
// in upper case) into LineBuf; without one, text 21 ends the run.
void GetDisksData(const char* dir);
// The name of the disks file that GetDisksData read from dir.
const char* DisksFileName(const char* dir);
// A name of the disks file of dir that the shell would interpret ends the run
// before it is used.
void RefuseUnsafeName(const char* name, const char* dir);
// Makes the work area afresh and copies the site's listed files into it.
void CopySiteToWorkArea(const char* work);
void ChangeToWorkArea();
