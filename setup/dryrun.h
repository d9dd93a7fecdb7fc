// A run that changes nothing on the host (--dry-run): the installation (or
// the removal) runs in a private copy-on-write copy of the host's file
// systems, seen by this run alone and thrown away at its end. What it would
// create, change and remove is taken from the installation record as that
// run leaves it, and goes to the report (outcome as it would be, and the
// plan) and to standard output.
#pragma once

// Whether argv holds --dry-run; the option is taken out of argv (argc one
// less) when it does.
bool TakeDryRunOption(int& argc, char** argv);

// Runs run(argc, argv) in a child process inside the private copy and
// returns its exit status. The child's report comes back through a pipe;
// this process writes it to the report file (--report FILE), if one was
// named, and the plan to standard output. Without a private copy (not root,
// a kernel without overlays) nothing runs: status 1, and a report saying
// the run was refused.
int RunDryRun(int argc, char** argv, int (*run)(int, char**));

// Inside the private copy: whether this run is a dry run, and the
// descriptor its report goes to.
bool IsDryRun();
int DryRunReportDescriptor();
