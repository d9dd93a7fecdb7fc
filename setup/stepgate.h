// The gate before each step of a run that changes the host (each command
// the runner starts, each file the installer replaces or keeps aside): a
// signal that asked the run to stop ends it there, which undoes it; and a
// test may make one chosen step fail, or kill the run at it.
#pragma once

// Sets the gate for this run. A test names the failure it wants in the
// environment: ZORVO_FAULT_AT=N makes the Nth step fail (a command as if
// its tool exited with status 1, a file operation as if the disk said
// EIO), with ZORVO_FAULT_KIND=kill the run kills itself (SIGKILL) at that
// step instead; ZORVO_FAULT_TRACE=FILE appends "N WHAT" to FILE for every
// step.
void SetStepGate();
