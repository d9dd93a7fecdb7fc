# The fault matrix of the installer, run as root inside the sandbox by
# faults_test.sh: the demo's first installation and its upgrade, each failing
# at every failure point in turn (ZORVO_FAULT_AT=N, with ZORVO_FAULT_KIND=kill
# a SIGKILL there), each case on a fresh host of its own.
#
# A host is an overlay mounted below /tmp/faults whose lower layers are the
# sandbox's root file system (a plain bind: none of the sandbox's own mounts),
# an empty /tmp over it, and for the upgrade the changes of a clean
# installation of the first version. Its upper layer holds exactly what the
# runs on it changed, anywhere in the file system, so that a host is compared
# with another entry by entry over the paths either upper layer holds: type,
# mode, owner, group, content (SHA-256), link target, the names a directory
# holds; never times. The installer runs in it through chroot, in a process
# namespace of its own with its own /proc.
#
# Usage: matrix.py V1-SITE V2-SITE [--only first|upgrade] [--kind fail|kill|host]
#                  [--points N,M-K] [--jobs N] [--strict]
# Prints the result of each scenario and kind and every case that does not
# hold; the exit status is 1 when one does not (the cases listed in KNOWN
# only with --strict).

import argparse
import concurrent.futures
import grp
import hashlib
import os
import pwd
import re
import shutil
import stat
import subprocess
import sys
import time

SCRATCH = "/tmp/faults"
WORK_AREA = "/tmp/ZorvoInstall"
TRACE = "/tmp/faults.trace"  # the clean run's trace, inside its host
# The installer's own files in /tmp that a run leaves whatever happens.
LEFT_IN_TMP = {"/tmp/setup.log", "/tmp/setup.tmp", TRACE}
CALLS_LOG = "/usr/Zorvo/qvxx/log/calls.log"
RECORD = "/usr/Zorvo/qvxx/.qv_record"
JOURNAL = "/var/lib/zorvo-qvxx.journal"
RUN_LOG = "/tmp/setup.log"

# The installer's texts (setup/nls_english.cpp, lib/utils/messages.cpp,
# setup/record.cpp).
WARNING = "WARNING_MSG:"
VERIFY_JOURNAL = JOURNAL + ": a run of the installer was cut short; its next run finishes it"
JOURNAL_UNDONE = "An earlier run was cut short: what it had changed is undone (its journal %s)." % JOURNAL
JOURNAL_COMPLETED = ("An earlier run was cut short as it finished: its installation is complete now "
                     "(its journal %s)." % JOURNAL)

KILLED = 128 + 9
# How the cases ended, as the summary counts them.
OUTCOMES = {"stopped": "stopped before a change", "undone": "undone", "warned": "warned",
            "none": "no journal left", "undone next": "undone by the next run",
            "completed": "completed by the next run", "committed": "past the commit"}
RUN_TIMEOUT = 120


def ignored(rel):
    return rel in LEFT_IN_TMP or rel == WORK_AREA or rel.startswith(WORK_AREA + "/")


def shown_names(rel, names):
    """The names of the directory rel that count: /tmp's own files of the
    installer left out."""
    if rel == "/tmp":
        return frozenset(n for n in names if not ignored("/tmp/" + n))
    return frozenset(names)


def sh(*args):
    subprocess.run(args, check=True, stdin=subprocess.DEVNULL)


def mount_overlay(layers, target, upper=None, work=None):
    options = "lowerdir=" + ":".join(layers)
    if upper:
        options += ",upperdir=%s,workdir=%s" % (upper, work)
    sh("mount", "-t", "overlay", "overlay", "-o", options,
       "-o", "redirect_dir=off,metacopy=off,index=off", target)


class Host:
    """A fresh host over the given lower layers; its upper layer holds its
    changes."""

    def __init__(self, name, layers):
        self.dir = os.path.join(SCRATCH, name)
        self.upper = os.path.join(self.dir, "upper")
        self.root = os.path.join(self.dir, "root")
        work = os.path.join(self.dir, "work")
        for d in (self.upper, self.root, work):
            os.makedirs(d)
        mount_overlay(layers, self.root, self.upper, work)
        sh("mount", "--bind", "/dev", self.root + "/dev")
        self.mounted = True

    def unmount(self):
        if self.mounted:
            sh("umount", self.root + "/dev")
            sh("umount", self.root)
            self.mounted = False

    def remove(self):
        self.unmount()
        shutil.rmtree(self.dir)

    def run(self, site, args, env=None):
        """Runs SITE/setup ARGS on the host from the site's directory, its
        standard input /dev/null; returns the exit status (128+N after a
        signal N) and the output with the error output."""
        script = 'cd "$1" || exit 125; shift; "$@" </dev/null; exit $?'
        full_env = {"PATH": "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
                    "HOME": "/root", "LANG": "C"}
        # The sanitizers' settings of a sanitizer build's test run.
        full_env.update((k, v) for k, v in os.environ.items() if k.endswith("SAN_OPTIONS"))
        full_env.update(env or {})
        p = subprocess.run(
            ["unshare", "--pid", "--fork", "--kill-child", "--mount-proc=" + self.root + "/proc",
             "chroot", self.root, "/bin/sh", "-c", script, "sh", site, "./setup", *args],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            env=full_env, timeout=RUN_TIMEOUT)
        return p.returncode, p.stdout.decode("utf-8", "replace")

    def read(self, rel):
        try:
            with open(self.root + rel, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return None

    def exists(self, rel):
        return os.path.lexists(self.root + rel)

    def changed(self):
        """The paths (as on the host) of the entries the upper layer holds:
        made, changed, removed (whiteouts) or copied up."""
        paths = set()
        for top, dirs, files in os.walk(self.upper):
            for name in dirs + files:
                rel = os.path.join(top, name)[len(self.upper):]
                if not ignored(rel):
                    paths.add(rel)
        return paths


# --- Comparing hosts ---------------------------------------------------------------

def user(uid):
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


def group(gid):
    try:
        return grp.getgrgid(gid).gr_name
    except KeyError:
        return str(gid)


def entry(root, rel):
    """The entry rel of the host below root: (head, body) or None when it is
    missing. head: mode, owner, group; body: the SHA-256 of a file's content,
    a link's target, the names a directory holds, a device's number."""
    path = root + rel
    try:
        st = os.lstat(path)
    except FileNotFoundError:
        return None
    head = "%s %s %s" % (stat.filemode(st.st_mode), user(st.st_uid), group(st.st_gid))
    if stat.S_ISREG(st.st_mode):
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 16), b""):
                h.update(block)
        return head, "sha256:" + h.hexdigest()[:16]
    if stat.S_ISLNK(st.st_mode):
        return head, "-> " + os.readlink(path)
    if stat.S_ISDIR(st.st_mode):
        return head, shown_names(rel, os.listdir(path))
    return head, "device %d,%d" % (os.major(st.st_rdev), os.minor(st.st_rdev))


def show(e):
    if e is None:
        return "missing"
    head, body = e
    if isinstance(body, frozenset):
        return head
    return "%s %s" % (head, body)


def calls(text):
    """The calls a calls.log records, each without its time and process id."""
    records = []
    for line in text.splitlines():
        if line[:1].isspace() and records:
            records[-1] += "\n" + line
        else:
            records.append(re.sub(r"^\S+ \S+ (\S+) \(pid \d+, ", r"\1 (", line))
    return records


def only_more_calls(root_a, root_b):
    """Whether calls.log of root_b holds every call of root_a's, in order,
    and more calls only."""
    try:
        with open(root_a + CALLS_LOG, encoding="utf-8", errors="replace") as f:
            want = calls(f.read())
        with open(root_b + CALLS_LOG, encoding="utf-8", errors="replace") as f:
            have = iter(calls(f.read()))
    except OSError:
        return False
    return all(any(c == h for h in have) for c in want)


def record_lines(root):
    """The installation record's lines, those of calls.log without its size
    and SHA-256."""
    with open(root + RECORD, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    return [re.sub(r"^(f \S+ \S+ \S+) \S+ \S+ (\S+ A/log/calls.log)$", r"\1 \2", line) for line in lines]


def compare(root_a, root_b, paths, more_calls=False):
    """The differences between two hosts over the given paths, one text a
    difference: "path: A vs B". With more_calls, the package's calls.log of
    B may hold calls beyond A's."""
    diffs = []
    for rel in sorted(paths):
        a, b = entry(root_a, rel), entry(root_b, rel)
        if a == b:
            continue
        if (rel == CALLS_LOG and more_calls and a and b and a[0] == b[0]
                and only_more_calls(root_a, root_b)):
            # Left out against a clean installation when it only holds
            # more calls: the package's programs append each call to it,
            # with its time and process id, and the calls a failed or
            # killed run made are not taken back.
            continue
        if (rel == RECORD and more_calls and a and b and a[0] == b[0]
                and record_lines(root_a) == record_lines(root_b)):
            continue  # the same, but for calls.log's size and SHA-256
        diffs += differences(rel, a, b)
    return diffs


def differences(rel, a, b):
    """How the entry rel differs, A against B ("path: A vs B"): for two
    directories their mode, owner and group, and the names only one of
    them holds."""
    if a and b and isinstance(a[1], frozenset) and isinstance(b[1], frozenset):
        diffs = []
        if a[0] != b[0]:
            diffs.append("%s: %s vs %s" % (rel, a[0], b[0]))
        gone, new = sorted(a[1] - b[1]), sorted(b[1] - a[1])
        if gone or new:
            diffs.append("%s: entries %s vs %s" % (rel, " ".join(gone) or "-", " ".join(new) or "-"))
        return diffs
    return ["%s: %s vs %s" % (rel, show(a), show(b))]


# --- Cases the installer does not hold yet ------------------------------------------
# Each is still run and printed in full ("KNOWN: ..."), but does not fail the
# test unless --strict is given; one that holds is named, so that its entry
# can go. An entry: kind ("fail", "kill", "host"), scenario ("first",
# "upgrade", None for both), a pattern on the point's WHAT or the host
# fault's title, a pattern one of the problems must match (None: any), and
# what the installer lacks.
KNOWN = [
    ("fail", None, r'"/usr/bin/(chmod  755 /usr/Zorvo|rm -f /tmp/setup\.tmp) 1>/dev/null 2>/dev/null"$', None,
     "by design: a quiet command of the clean-up (the maker directory's mode, the edit's scratch "
     "file) that fails is neither fatal nor warned about, and leaves nothing the package needs"),
    ("host", "first", r"^a read-only /usr/share/doc$", None,
     "by design: a copy that fails (here the dirto copy of the documentation) is a warning, not the "
     "end of the run, unless the file system it writes to is full"),
]


class Tally:
    """Counts the cases of a kind and prints those that do not hold."""

    def __init__(self, sc, kind, strict):
        self.sc, self.kind, self.strict = sc, kind, strict
        self.held = self.known = self.failed = 0
        self.outcomes = {}

    def known_reason(self, what, problems):
        for kind, scenario, pattern, problem, why in KNOWN:
            if kind == self.kind and scenario in (None, self.sc.key) and re.search(pattern, what) and (
                    problem is None or any(re.search(problem, p) for p in problems)):
                return why
        return None

    def add(self, label, what, outcome, problems):
        """label: how the case is named ("fail at point 3"); what: the
        point's WHAT or the fault's title."""
        if outcome:
            self.outcomes[outcome] = self.outcomes.get(outcome, 0) + 1
        why = self.known_reason(what, problems) if problems else None
        if not problems:
            self.held += 1
            for kind, scenario, pattern, problem, why in KNOWN:
                if kind == self.kind and scenario in (None, self.sc.key) and problem is None and (
                        re.search(pattern, what)):
                    print("NOTE: %s, %s (%s) holds now: its entry in KNOWN can go (%s)" % (
                        self.sc.title, label, what, why))
                    break
            return
        if why and not self.strict:
            self.known += 1
            print("KNOWN: %s, %s (%s): %s:" % (self.sc.title, label, what, why))
        else:
            self.failed += 1
            print("FAIL: %s, %s (%s):" % (self.sc.title, label, what))
        for problem in problems:
            print("    " + problem)

    def result(self):
        text = "%d held" % self.held
        if self.outcomes:
            text += " (%s)" % ", ".join("%s %d" % (OUTCOMES[o], self.outcomes[o])
                                        for o in sorted(self.outcomes, key=list(OUTCOMES).index))
        if self.known:
            text += ", %d known not to" % self.known
        if self.failed:
            text += ", %d FAILED" % self.failed
        return text


# --- The cases -------------------------------------------------------------------

class Scenario:
    def __init__(self, key, title, site, layers, view):
        self.key, self.title, self.site = key, title, site
        self.layers = layers  # of a fresh host
        self.view = view      # a fresh host, read-only: the state before each run
        self.clean = None     # a host after a clean run
        self.clean_changed = set()
        self.points = []      # (N, WHAT) of the clean run
        self.first_outside = 0
        self.stubs = None     # a layer of stand-in tools for the host faults
        self.clean_over_dir = None  # a clean installation over an empty /usr/Zorvo


def tail(text, n=6):
    lines = text.rstrip("\n").splitlines()
    return " | ".join(lines[-n:])


def last_line(text):
    lines = text.rstrip("\n").splitlines()
    return lines[-1] if lines else ""


def logged(what):
    """A command point's command line as the run log and the summary show
    it: without the runner's own redirections and the closing quote."""
    return re.sub(r'( [12]>>?(/dev/null|%s))*"$' % re.escape(RUN_LOG), "", what)


def is_command(what):
    return what.startswith("/")


def admin_ran(log):
    """Whether the run ran the package's admin tool (its clean-up steps): an
    undo after them runs the earlier installation's again, which appends its
    calls to calls.log."""
    return any(line.endswith("/qvqadmin -upgrade") for line in (log or "").splitlines())


def warned(log, what):
    """Whether the run log holds the failed command's line with a warning
    after it (before the next command's line), or for a file operation or
    a quiet command (whose line is not logged) a warning that names its
    path."""
    lines = (log or "").splitlines()
    if not is_command(what):
        path = what.partition(" ")[2]
        return any(line.startswith(WARNING) and path in line for line in lines)
    line = logged(what)
    if line not in lines:
        path = command_words(what)[-1]
        return any(line.startswith(WARNING) and path in line for line in lines)
    for i, text in enumerate(lines):
        if text != line:
            continue
        for after in lines[i + 1:]:
            if after.startswith(WARNING):
                return True
            if after.startswith("/"):
                break
    return False


def command_words(line):
    """A command line as words, whichever way it is shown: without the
    shell around it, the runner's own redirections and the tools'
    directories."""
    line = re.sub(r'^/\S*/sh -c "', "", line.strip())
    line = re.sub(r'( [12]>>?(/dev/null|%s))*"?$' % re.escape(RUN_LOG), "", line)
    words = line.split()
    if words:
        words[0] = os.path.basename(words[0])
    return words


def summary(sc, n, what, out, log):
    """The summary at the end of a run that failed at point n: "undone"
    (nothing was changed), or "stopped" (the summary of a run that ended
    before its first change outside the work area, for a point up to the
    first one outside). A summary naming another command than the point's
    is right when the point's command was only warned about and a later one
    failed. Returns the outcome and a problem, or None."""
    lines = out.rstrip("\n").splitlines()
    ending = lines[-3:]
    see = "See the run log " + RUN_LOG
    if ending[-1:] == ["Nothing was changed: the run ended early, and what it had done is undone. "
                       "Run log: " + RUN_LOG]:
        return "undone", None
    if ending[-1:] == ["The installation stopped. " + see] and n <= sc.first_outside:
        return "stopped", None
    if len(ending) == 3 and ending[1].startswith("  "):
        if ending[0] == "Nothing was changed: this command failed:" and ending[2] == (
                "and what the run had done is undone. " + see):
            outcome = "undone"
        elif ending[0] == "The installation stopped: this command failed:" and ending[2] == see and (
                n <= sc.first_outside):
            outcome = "stopped"
        else:
            outcome = None
        if outcome:
            if not is_command(what) or command_words(ending[1]) == command_words(what) or warned(log, what):
                return outcome, None
            return outcome, "its summary names another command, and the run log has no warning for this one: " + ending[1].strip()
    return None, "its summary: " + " | ".join(ending)


def like_clean(sc, host, fault=None):
    """The differences between the host and a clean installation (one over
    an empty /usr/Zorvo when a host fault made that)."""
    paths = fault.paths(host) if fault else host.changed()
    clean, clean_changed = sc.clean, sc.clean_changed
    if fault and fault.made:
        clean, clean_changed = sc.clean_over_dir, sc.clean_over_dir.changed()
    return compare(clean.root, host.root, paths | clean_changed, more_calls=True)


def fail_case(sc, n, what):
    """Fails point n. Returns the outcome ("undone", "stopped", "warned")
    and the problems."""
    host = Host("%s-fail-%d" % (sc.key, n), sc.layers)
    problems = []
    outcome = None
    try:
        status, out = host.run(sc.site, ["--yes"], {"ZORVO_FAULT_AT": str(n)})
        if what == "commit":
            # Past the commit nothing fails any more: the run ends as a
            # clean installation.
            outcome = "committed"
            if status != 0:
                problems.append("status %d at the commit: %s" % (status, tail(out)))
            problems += ["not as a clean installation: " + d for d in like_clean(sc, host)]
            return outcome, problems
        if status == 1:
            diffs = compare(sc.view, host.root, host.changed(), more_calls=admin_ran(host.read(RUN_LOG)))
            if diffs:
                problems.append("its output ends: " + tail(out, 4))
            problems += ["not as before: " + d for d in diffs]
            outcome, problem = summary(sc, n, what, out, host.read(RUN_LOG))
            if problem:
                problems.append(problem)
        elif status == 0:
            outcome = "warned"
            if not warned(host.read(RUN_LOG), what):
                problems.append("status 0 and no warning for the step in the run log: " + tail(out, 1))
                problems += ["what the run left, against a clean installation: " + d for d in like_clean(sc, host)]
        else:
            problems.append("status %d: %s" % (status, tail(out)))
            return outcome, problems
        status, out = host.run(sc.site, ["--yes"])
        if status != 0:
            problems.append("the rerun: status %d: %s" % (status, tail(out)))
        problems += ["after the rerun, not as a clean installation: " + d for d in like_clean(sc, host)]
    finally:
        host.remove()
    return outcome, problems


def kill_case(sc, n, what):
    """Kills the run at point n. Returns the outcome ("undone next" or
    "completed" by the next run, "none": no journal left) and the
    problems."""
    host = Host("%s-kill-%d" % (sc.key, n), sc.layers)
    problems = []
    outcome = None
    try:
        status, out = host.run(sc.site, ["--yes"], {"ZORVO_FAULT_AT": str(n), "ZORVO_FAULT_KIND": "kill"})
        if status != KILLED:
            problems.append("status %d, not killed: %s" % (status, tail(out)))
            return outcome, problems
        journal = host.exists(JOURNAL)
        if journal:
            status, out = host.run(sc.site, ["--verify"])
            if status == 0 or VERIFY_JOURNAL not in out.splitlines():
                problems.append("setup --verify: status %d: %s" % (status, tail(out)))
        else:
            # Killed before its first change, or after its commit: the host
            # is as before the run, or installed.
            outcome = "none"
            before = compare(sc.view, host.root, host.changed())
            if before and like_clean(sc, host):
                problems += ["no journal, and not as before: " + d for d in before]
        status, out = host.run(sc.site, ["--yes"])
        if status != 0:
            problems.append("the rerun: status %d: %s" % (status, tail(out)))
        lines = out.splitlines()
        said = [line for line in lines if "journal" in line]
        if journal:
            if JOURNAL_UNDONE in lines:
                outcome = "undone next"
            elif JOURNAL_COMPLETED in lines:
                outcome = "completed"
            else:
                problems.append("the rerun does not say how it finished the journal: " + tail(out))
        elif said:
            problems.append("the rerun speaks of a journal there was not: " + said[0])
        problems += ["after the rerun, not as a clean installation: " + d for d in like_clean(sc, host)]
    finally:
        host.remove()
    return outcome, problems


def clean_run(sc):
    """The clean run of the scenario: its trace gives the failure points;
    the host stays as the clean installation to compare with."""
    host = Host(sc.key + "-clean", sc.layers)
    status, out = host.run(sc.site, ["--yes"], {"ZORVO_FAULT_TRACE": TRACE})
    if status != 0 or not last_line(out).startswith("Installed in "):
        raise SystemExit("%s: the clean run: status %d: %s" % (sc.title, status, tail(out)))
    trace = host.read(TRACE) or ""
    for i, line in enumerate(trace.splitlines(), 1):
        number, _, what = line.partition(" ")
        if number != str(i):
            raise SystemExit("%s: trace line %d is not point %d: %s" % (sc.title, i, i, line))
        sc.points.append((i, what))
    # The first point outside the work area: up to it, nothing outside has
    # changed yet.
    sc.first_outside = next((n for n, what in sc.points if WORK_AREA not in what), len(sc.points))
    sc.clean = host
    sc.clean_changed = host.changed()


def self_check(sc):
    """The comparison itself: a second clean run is like the first, and a
    host changed on purpose is not."""
    host = Host(sc.key + "-check", sc.layers)
    problems = []
    try:
        status, out = host.run(sc.site, ["--yes"])
        if status != 0:
            problems.append("a second clean run: status %d: %s" % (status, tail(out)))
        problems += ["a second clean run differs: " + d for d in like_clean(sc, host)]
        if not compare(sc.view, host.root, host.changed()):
            problems.append("an installed host is found equal to a fresh one")
        os.chmod(host.root + "/usr/Zorvo/qvxx/qvsf", 0o700)
        os.remove(host.root + "/usr/Zorvo/qvxx/qvcall")
        with open(host.root + "/etc/zorvo-check", "w") as f:
            f.write("x\n")
        os.symlink("elsewhere", host.root + "/var/zorvo-check")
        found = sorted(d.partition(":")[0] for d in like_clean(sc, host))
        want = ["/etc", "/etc/zorvo-check", "/usr/Zorvo/qvxx", "/usr/Zorvo/qvxx/qvcall",
                "/usr/Zorvo/qvxx/qvsf", "/var", "/var/zorvo-check"]
        if found != want:
            problems.append("changes made on purpose: found %s, expected %s" % (found, want))
    finally:
        host.remove()
    return problems


# --- Faults of the host ------------------------------------------------------------
# Each case changes the host first (a mount, a flag) and takes a snapshot of
# it; the run must end with status 1, leave the host as the snapshot and name
# the path in its output. A mount's tree is compared whole (the overlay's
# upper layer does not see below it).

PAGE = 4096
# df as the host's own would print it, with room to spare everywhere: the
# installer's check of free space then lets a run reach a file system that
# is full.
DF_STUB = """#!/bin/sh
echo 'Filesystem     1K-blocks  Used Available Use% Mounted on'
echo 'stub           104857600     0 104857600   0% /'
"""


def tree(root, top):
    """The paths of every entry below top (top itself included)."""
    paths = {top}
    for d, dirs, files in os.walk(root + top):
        for name in dirs + files:
            paths.add(os.path.join(d, name)[len(root):])
    return paths


class Fault:
    """What a host fault did to the host: the trees of its mounts (compared
    whole), how to lift the fault leaving what the host holds, and the
    mounts that stay after that."""

    def __init__(self, trees=(), lift=None, mounts=(), made=False):
        self.trees, self.lift, self.mounts = list(trees), lift, list(mounts)
        self.made = made  # the fault made /usr/Zorvo, which the host lacked

    def paths(self, host):
        paths = host.changed()
        for top in self.trees:
            paths |= tree(host.root, top)
        return paths

    def below(self, rel):
        return any(rel == t or rel.startswith(t + "/") for t in self.trees)


def snapshot(host, fault):
    return {rel: entry(host.root, rel) for rel in fault.paths(host)}


def changes_since(sc, host, fault, before, more_calls=False):
    """What changed on host since before; with more_calls, the package's
    calls.log may have changed (see admin_ran)."""
    diffs = []
    for rel in sorted(fault.paths(host) | before.keys()):
        if rel in before:
            was = before[rel]
        else:
            was = None if fault.below(rel) else entry(sc.view, rel)
        now = entry(host.root, rel)
        if rel == CALLS_LOG and more_calls and was and now and was[0] == now[0]:
            continue
        if was != now:
            diffs += differences(rel, was, now)
    return diffs


def mount_tmpfs(host, rel, pages, filler=False):
    """A tmpfs of the given size at rel, holding what the host has there
    (and a page of the test's own when filler), then no more free page than
    pages."""
    target = host.root + rel
    os.makedirs(target, exist_ok=True)
    keep = os.path.join(host.dir, "keep")
    sh("cp", "-a", target, keep)
    sh("mount", "-t", "tmpfs", "-o", "mode=%o" % (os.stat(target).st_mode & 0o7777), "zorvo-full", target)
    sh("cp", "-a", keep + "/.", target)
    shutil.rmtree(keep)
    if filler:
        with open(target + "/.full", "wb") as f:
            f.write(b"\0" * PAGE)
    st = os.statvfs(target)
    used = st.f_blocks - st.f_bfree
    sh("mount", "-o", "remount,nr_blocks=%d" % (used + pages), target)


def ro_bind(host, rel):
    target = host.root + rel
    os.makedirs(target, exist_ok=True)
    sh("mount", "--bind", target, target)
    sh("mount", "-o", "remount,bind,ro", target)


FS_IOC_GETFLAGS, FS_IOC_SETFLAGS, FS_IMMUTABLE_FL = 0x80086601, 0x40086602, 0x10
FS_SIMPLE_FLAGS = 0x10 | 0x20 | 0x40 | 0x80


def set_immutable(path, on):
    import array
    import fcntl
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = array.array("l", [0])
        fcntl.ioctl(fd, FS_IOC_GETFLAGS, flags, True)
        # Only the flags every file system of the overlay's upper layer
        # knows (tmpfs: immutable, append only, no dump, no atime).
        flags[0] &= FS_SIMPLE_FLAGS
        flags[0] = flags[0] | FS_IMMUTABLE_FL if on else flags[0] & ~FS_IMMUTABLE_FL
        fcntl.ioctl(fd, FS_IOC_SETFLAGS, flags, True)
    finally:
        os.close(fd)


def host_fault_case(sc, name, make, path, fits=False):
    """One run on a host that make(host) changed; it must end with status 1,
    the host as before and the output naming path (or a path below it);
    with the fault lifted, a run then leaves a clean installation. With
    fits, a run may end with status 0 when the installation fits, and must
    then leave a clean installation. Returns (status, problems)."""
    host = Host("%s-%s" % (sc.key, name), [sc.stubs] + sc.layers)
    fault = Fault()
    problems = []
    status = None
    try:
        fault = make(host)
        before = snapshot(host, fault)
        status, out = host.run(sc.site, ["--yes"])
        if status == 0 and fits:
            # The installation fits: it must be whole.
            fault.lift(host)
            fault.lift = None
            problems += ["status 0, not as a clean installation: " + d for d in like_clean(sc, host, fault)]
            return status, problems
        if status != 1:
            problems.append("status %d: %s" % (status, tail(out, 2)))
            problems += ["in the run log: " + line for line in (host.read(RUN_LOG) or "").splitlines()
                         if line.startswith(WARNING)]
        else:
            diffs = changes_since(sc, host, fault, before, admin_ran(host.read(RUN_LOG)))
            if diffs:
                problems.append("its output ends: " + tail(out, 4))
            problems += ["not as before: " + d for d in diffs]
            if not re.search(re.escape(path) + r"(/|\b)", out):
                problems.append("the output does not name %s: %s" % (path, tail(out)))
        fault.lift(host)
        fault.lift = None
        status_again, out = host.run(sc.site, ["--yes"])
        if status_again != 0:
            problems.append("the rerun without the fault: status %d: %s" % (status_again, tail(out)))
        problems += ["after the rerun without the fault, not as a clean installation: " + d
                     for d in like_clean(sc, host, fault)]
    finally:
        if fault.lift:
            fault.lift(host)
        for top in fault.mounts:
            sh("umount", host.root + top)
        host.remove()
    return status, problems


def full_target(sc, pages):
    def make(host):
        mount_tmpfs(host, "/usr/Zorvo", pages, filler=True)

        def lift(h):
            os.remove(h.root + "/usr/Zorvo/.full")
            sh("mount", "-o", "remount,nr_blocks=0", h.root + "/usr/Zorvo")
        return Fault(["/usr/Zorvo"], lift, ["/usr/Zorvo"], sc.key == "first")
    return make


def read_only(rel, empty=False):
    def make(host):
        if empty:
            os.makedirs(host.root + rel, exist_ok=True)
            sh("mount", "-t", "tmpfs", "-o", "ro,mode=755", "zorvo-ro", host.root + rel)
        else:
            ro_bind(host, rel)
        return Fault([rel], lambda h: sh("umount", h.root + rel), made=empty)
    return make


def immutable(rel):
    def make(host):
        set_immutable(host.root + rel, True)
        try:
            os.close(os.open(host.root + rel + "/.zorvo-probe", os.O_CREAT | os.O_WRONLY, 0o600))
            raise SystemExit("%s cannot be made immutable here" % rel)
        except PermissionError:
            pass
        return Fault([], lambda h: set_immutable(h.root + rel, False))
    return make


def host_faults(sc, pool, strict):
    """The host's faults of a scenario: a target file system full with no
    free page and with one more page each time until the run fits, an
    immutable /usr/sbin, a read-only file system at /usr/Zorvo and at
    /usr/share/doc. Prints a line for them; returns the number of cases
    that do not hold."""
    start = time.monotonic()
    results = []
    if sc.key == "first":
        # The faults at /usr/Zorvo make it first: a clean installation of
        # that host to compare with.
        sc.clean_over_dir = Host("first-clean-over-dir", sc.layers)
        os.mkdir(sc.clean_over_dir.root + "/usr/Zorvo", 0o755)
        status, out = sc.clean_over_dir.run(sc.site, ["--yes"])
        if status != 0:
            raise SystemExit("%s: the clean run over /usr/Zorvo: status %d: %s" % (sc.title, status, tail(out)))
    # The target full at each of its writes in turn: one free page more
    # each time, until the installation fits.
    full = Tally(sc, "host", strict)
    pages = 0
    done = False
    while not done and pages <= 200:
        batch = list(pool.map(
            lambda p: (p, host_fault_case(sc, "full-%d" % p, full_target(sc, p), "/usr/Zorvo", True)),
            range(pages, pages + 8)))
        for p, (status, problems) in batch:
            if status == 0 and not problems:
                done = True
                break
            full.add("%d free page(s)" % p, "the target full", None, problems)
            if status == 0:
                done = True
                break
        pages += 8
    results.append("the target full: %d sizes, %s" % (full.held + full.known + full.failed, full.result()))
    others = [("an immutable /usr/sbin", "sbin-immutable", immutable("/usr/sbin"), "/usr/sbin"),
              ("a read-only /usr/Zorvo", "ro-zorvo", read_only("/usr/Zorvo", empty=sc.key == "first"),
               "/usr/Zorvo"),
              ("a read-only /usr/share/doc", "ro-doc", read_only("/usr/share/doc"), "/usr/share/doc")]
    outcomes = pool.map(lambda o: host_fault_case(sc, o[1], o[2], o[3]), others)
    failed = full.failed
    for (title, _, _, _), (status, problems) in zip(others, outcomes):
        one = Tally(sc, "host", strict)
        one.add("a fault of the host", title, None, problems)
        failed += one.failed
        results.append("%s: %s" % (title, "held" if one.held else "known not to hold" if one.known
                                   else "FAILED"))
    print("%s, faults of the host: %s (%.0f s)" % (sc.title, "; ".join(results), time.monotonic() - start))
    return failed


def parse_points(text):
    chosen = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        chosen.update(range(int(first), int(last or first) + 1))
    return chosen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("v1")
    ap.add_argument("v2")
    ap.add_argument("--only", choices=["first", "upgrade"])
    ap.add_argument("--kind", choices=["fail", "kill", "host"])
    ap.add_argument("--points", type=parse_points)
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--strict", action="store_true", help="the cases in KNOWN fail the test too")
    args = ap.parse_args()

    os.makedirs(SCRATCH)
    sh("mount", "-t", "tmpfs", "-o", "mode=0700", "faults", SCRATCH)
    lower = SCRATCH + "/lower"
    os.mkdir(lower)
    sh("mount", "--bind", "/", lower)
    # An empty /tmp over the machine's.
    hide = SCRATCH + "/hide"
    os.makedirs(hide + "/tmp")
    os.chmod(hide + "/tmp", 0o1777)
    os.setxattr(hide + "/tmp", "trusted.overlay.opaque", b"y")

    # Stand-ins for the host faults, the directories above them as the
    # machine has them.
    stubs = SCRATCH + "/stubs"
    os.makedirs(stubs + "/usr/bin")
    for d in ("/usr", "/usr/bin"):
        st = os.stat(d)
        os.chmod(stubs + d, stat.S_IMODE(st.st_mode))
        os.chown(stubs + d, st.st_uid, st.st_gid)
    with open(stubs + "/usr/bin/df", "w") as f:
        f.write(DF_STUB)
    os.chmod(stubs + "/usr/bin/df", 0o755)

    failed = 0
    scenarios = []
    first = SCRATCH + "/first-view"
    os.mkdir(first)
    mount_overlay([hide, lower], first)
    scenarios.append(Scenario("first", "first installation", args.v1, [hide, lower], first))
    if args.only != "first":
        # The first version installed cleanly: a layer of its own.
        base = Host("base", [hide, lower])
        status, out = base.run(args.v1, ["--yes"])
        if status != 0:
            raise SystemExit("the installation of the first version: status %d: %s" % (status, tail(out)))
        base.unmount()
        layers = [hide, base.upper, lower]
        upgrade = SCRATCH + "/upgrade-view"
        os.mkdir(upgrade)
        mount_overlay(layers, upgrade)
        scenarios.append(Scenario("upgrade", "upgrade", args.v2, layers, upgrade))
    if args.only == "upgrade":
        scenarios.pop(0)

    pool = concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs)
    for sc in scenarios:
        start = time.monotonic()
        clean_run(sc)
        for problem in self_check(sc):
            print("FAIL: %s: the comparison: %s" % (sc.title, problem))
            failed += 1
        points = [p for p in sc.points if args.points is None or p[0] in args.points]
        results = []
        for kind, case in (("fail", fail_case), ("kill", kill_case)):
            if args.kind and args.kind != kind:
                continue
            outcomes = list(pool.map(lambda p: case(sc, *p), points))
            tally = Tally(sc, kind, args.strict)
            for (n, what), (outcome, problems) in zip(points, outcomes):
                tally.add("%s at point %d" % (kind, n), what, outcome, problems)
            failed += tally.failed
            results.append("%s: %s" % (kind, tally.result()))
        if not sc.points:
            print("FAIL: %s: the clean run traced no failure points" % sc.title)
            failed += 1
        if results:
            print("%s: %d failure points, %s (%.0f s)" % (sc.title, len(sc.points), "; ".join(results),
                                                          time.monotonic() - start))
        if args.kind in (None, "host"):
            sc.stubs = stubs
            failed += host_faults(sc, pool, args.strict)
        sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
