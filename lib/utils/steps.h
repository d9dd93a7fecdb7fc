// The steps by which the library changes a host, each command the runner
// starts and each file whose content it replaces, pass through one gate
// before they happen. A program may set the gate: the installer uses it to
// end a run between two steps when a signal asked it to stop, and to let a
// test make one chosen step fail.
#pragma once

namespace steps {

// Returns 0 to let the step named by what (a command line, or "replace
// PATH") happen, or the errno value it fails with instead.
using Gate = int (*)(const char* what);

// Sets the gate (nullptr: every step happens).
void SetGate(Gate gate);

// Called by a step before it happens: the gate's answer, 0 without a gate.
int Before(const char* what);

} // namespace steps
