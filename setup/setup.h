// The installer: every step's header, for the tests and the fuzz targets
// that reach several steps at once. The installer's own files include the
// headers of the steps they use.
#pragma once

#include "archive.h"
#include "checksums.h"
#include "commandline.h"
#include "directories.h"
#include "dryrun.h"
#include "ending.h"
#include "flow.h"
#include "freespace.h"
#include "globals.h"
#include "messages.h"
#include "pkglist.h"
#include "processes.h"
#include "readiness.h"
#include "scripts.h"
#include "site.h"
#include "sitelists.h"
#include "solaris.h"
