// The gate before each step of a run: stops asked by signals, and the
// failures a test asks for.
#include "stepgate.h"
#include "ending.h"
#include "journal.h"
#include "utils/fdwrite.h"
#include "utils/steps.h"
#include <zorvo/utils.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

long gStep = 0;    // steps reached so far
long gFaultAt = 0; // the step that fails, 0 for none
bool gKill = false;
const char* gTrace = nullptr;

void Trace(const char* what) {
    const int fd = open(gTrace, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string line = std::to_string(gStep) + " " + what + "\n";
    (void)fdwrite::WriteAll(fd, line.data(), line.size());
    close(fd);
}

int Gate(const char* what) {
    if (const int sig = JournalStopSignal())
        SetupFatal("stopped by signal %d (%s) before: %s", sig, strsignal(sig), what);
    ++gStep;
    if (gTrace)
        Trace(what);
    if (gStep != gFaultAt)
        return 0;
    if (gKill)
        raise(SIGKILL);
    return EIO;
}

} // namespace

void SetStepGate() {
    if (const char* at = std::getenv("ZORVO_FAULT_AT"))
        gFaultAt = std::strtol(at, nullptr, 10);
    const char* kind = std::getenv("ZORVO_FAULT_KIND");
    gKill = kind && std::strcmp(kind, "kill") == 0;
    gTrace = std::getenv("ZORVO_FAULT_TRACE");
    if (gTrace && !*gTrace)
        gTrace = nullptr;
    steps::SetGate(Gate);
}
