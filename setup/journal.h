// The undo journal of an installation. Every change a run makes outside its
// work area can be undone until the run commits: before the first change of
// a path the journal notes what stood there. A file, link or tree is kept
// aside (copied beside it, under a name made exclusively,
// ".NAME.zv-XXXXXX", with its content, mode, owner, group and times); a
// path where nothing stood is noted as new; a directory that stays is noted
// with its mode, owner, group and times. Each line of the journal is synced
// before the change it announces.
//
// A run that ends before its commit (a failing command, SIGINT, SIGTERM,
// SIGHUP, any early end) undoes the journal in reverse: what it kept aside
// comes back, what it made is removed. A run killed outright leaves the
// journal; the next run finishes it (undoes it, or completes a commit that
// was under way) before it does anything else.
#pragma once

#include <string>

// The journal's file: one per package on the host, outside every place the
// package goes, so that the next run finds it whatever the target.
std::string JournalPath();

// Starts the journal before the first change of the run (nothing when it is
// started already). SIGINT, SIGTERM and SIGHUP then end the run at its next
// step, which undoes it. A journal that cannot be written ends the run
// before anything changed.
void JournalBegin();
// The signal (SIGINT, SIGTERM, SIGHUP) that asked the run to stop, or 0.
int JournalStopSignal();
// Whether this run's journal is open (begun and neither committed nor
// undone).
bool JournalOpen();

// Before the first change of path (a file, a link or a whole tree): keeps
// what stands there aside, or notes that nothing does (for the topmost of
// its missing parents). A path inside one noted before is covered already.
void JournalKeep(const std::string& path);
// Before a directory that may stand already is made or changed: a standing
// one is noted with its mode, owner, group and times (its entries are not
// kept); a missing one as for JournalKeep.
void JournalKeepAttributes(const std::string& dir);

// The last step of a successful run: the data written is synced, the
// journal says the run commits, the kept-aside copies are removed and the
// journal with them.
void JournalCommit();

// Undoes this run's journal (at an early end): whether there was nothing
// to undo, all was undone, or a step could not be undone (each such step is
// said on standard output; the journal then stays for the next run, which
// undoes what is left).
enum class UndoResult { Nothing, Undone, Incomplete };
UndoResult JournalUndo();
// Whether this run's undo brought back an earlier installation.
bool JournalRestoredEarlier();

// At the start of a run as root: a journal left by a run that was killed is
// finished first. Returns 0 when there was none, 1 when it was undone, 2
// when its commit was completed, -1 when it could not be finished.
int FinishEarlierJournal();
// Whether a journal of an unfinished run stands on the host.
bool JournalUnfinished();
