// The library's fixed message texts.
#include <zorvo/utils.h>

const char common_007[] = "ERROR: couldn't open %s\n";
const char common_034[] = "ERROR: unable to locate system command '%s'\n";
const char common_035[] = "ERROR";
const char common_036[] = "WARNING_MSG";
const char common_109[] = "Unable to allocate memory";
const char common_113[] = "ERROR: can't open file, %s";
const char common_114[] = "ERROR: can't open file, %s\n";
// It has no line end: SysError follows it with " : " and the system's error text.
const char common_115[] = "can't open file, %s";
// ErrorMsg wraps a level 2 message in this before it exits.
const char common_116[] = "ERROR: %s\n";
