// How a run of the installer ends: its outcome and its last line.
#pragma once

// How the run ends. StartSetupOutput puts a report that begins with "ERROR"
// after the progress dots on a line of its own, and has the end of the
// process print its last line from the outcome and from what the runner saw: the summary, the
// reason of a refusal, or the failing command with the run log.
enum class SetupOutcome {
    Running,        // not at its end: an early end is told as such
    Installed,      // the installation ran to its end
    NotEnoughSpace, // refusals: nothing was installed
    NoSizeFile,
    NotConfirmed,
    ProgramsRunning,
    NotRoot,
    StoppedForPrograms, // a checkps line of the package list stopped it
    ForeignFiles,       // refused with status 1: paths of others where the package would go
    Quiet,              // version or usage shown: no last line
};
void StartSetupOutput();
// The number of foreign paths a ForeignFiles refusal names.
void SetForeignCount(int count);
// The installation found nothing to change (the same package again).
void SetNothingChanged();
// Records why the run ends; the first reason holds.
void SetSetupOutcome(SetupOutcome outcome);
// Ends the run with status, for the reason outcome (unless an earlier reason
// holds).
[[noreturn]] void EndRun(SetupOutcome outcome, int status);
// Ends the run with status 1 on a failure found outside the command runner:
// "ERROR: " and the formatted text go to standard output and the run log.
[[noreturn]] void SetupFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
