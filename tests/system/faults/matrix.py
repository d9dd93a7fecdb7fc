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
#                  [--points N,M-K] [--jobs N]
# Prints the result of each scenario and kind and every case that does not
# hold; the exit status is 1 when one does not.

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

# The installer's texts (setup/nls_english.cpp).
NOTHING_CHANGED = "Nothing was changed"
WARNING = "WARNING_MSG:"

KILLED = 128 + 9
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
        if a and b and isinstance(a[1], frozenset) and isinstance(b[1], frozenset):
            if a[0] != b[0]:
                diffs.append("%s: %s vs %s" % (rel, a[0], b[0]))
            gone, new = sorted(a[1] - b[1]), sorted(b[1] - a[1])
            if gone or new:
                diffs.append("%s: entries %s vs %s" % (rel, " ".join(gone) or "-", " ".join(new) or "-"))
            continue
        if (rel == CALLS_LOG and more_calls and a and b and a[0] == b[0]
                and only_more_calls(root_a, root_b)):
            # The package's programs log each call: calls of a failed or
            # killed run that cannot be taken back stay (the run's start of
            # them is in its log).
            continue
        if (rel == RECORD and more_calls and a and b and a[0] == b[0]
                and record_lines(root_a) == record_lines(root_b)):
            continue  # it records calls.log's size and SHA-256
        diffs.append("%s: %s vs %s" % (rel, show(a), show(b)))
    return diffs


# --- The cases -------------------------------------------------------------------

class Scenario:
    def __init__(self, key, title, site, layers, view):
        self.key, self.title, self.site = key, title, site
        self.layers = layers  # of a fresh host
        self.view = view      # a fresh host, read-only: the state before each run
        self.clean = None     # a host after a clean run
        self.clean_changed = set()
        self.points = []      # (N, WHAT) of the clean run
        self.stubs = None     # a layer of stand-in tools for the host faults


def tail(text, n=6):
    lines = text.rstrip("\n").splitlines()
    return " | ".join(lines[-n:])


def last_line(text):
    lines = text.rstrip("\n").splitlines()
    return lines[-1] if lines else ""


def warned(log, what):
    """Whether the run log holds a warning after the line of the failed
    step."""
    if log is None:
        return False
    lines = log.splitlines()
    at = [i for i, line in enumerate(lines) if what in line]
    start = at[-1] if at else 0
    return any(line.startswith(WARNING) for line in lines[start:])


def like_clean(sc, host):
    return compare(sc.clean.root, host.root, host.changed() | sc.clean_changed, more_calls=True)


def fail_case(sc, n, what):
    host = Host("%s-fail-%d" % (sc.key, n), sc.layers)
    problems = []
    try:
        status, out = host.run(sc.site, ["--yes"], {"ZORVO_FAULT_AT": str(n)})
        if status == 1:
            problems += ["not as before: " + d for d in compare(sc.view, host.root, host.changed())]
            if not last_line(out).startswith(NOTHING_CHANGED):
                problems.append("last line: " + last_line(out))
        elif status == 0:
            if not warned(host.read(RUN_LOG), what):
                problems.append("status 0 and no warning in the run log after the step")
        else:
            problems.append("status %d: %s" % (status, tail(out)))
            return problems
        status, out = host.run(sc.site, ["--yes"])
        if status != 0:
            problems.append("the rerun: status %d: %s" % (status, tail(out)))
        problems += ["after the rerun, not as a clean installation: " + d for d in like_clean(sc, host)]
    finally:
        host.remove()
    return problems


def kill_case(sc, n, what):
    host = Host("%s-kill-%d" % (sc.key, n), sc.layers)
    problems = []
    try:
        status, out = host.run(sc.site, ["--yes"], {"ZORVO_FAULT_AT": str(n), "ZORVO_FAULT_KIND": "kill"})
        if status != KILLED:
            problems.append("status %d, not killed: %s" % (status, tail(out)))
            return problems
        journal = host.exists(JOURNAL)
        if journal:
            status, out = host.run(sc.site, ["--verify"])
            if status == 0 or "journal" not in out:
                problems.append("setup --verify: status %d: %s" % (status, tail(out)))
        else:
            # Killed before its first change or after its commit: the host
            # is as before the run, or installed.
            before = compare(sc.view, host.root, host.changed())
            if before and like_clean(sc, host):
                problems += ["no journal, and not as before: " + d for d in before]
        status, out = host.run(sc.site, ["--yes"])
        if status != 0:
            problems.append("the rerun: status %d: %s" % (status, tail(out)))
        said = [line for line in out.splitlines() if "journal" in line.lower()]
        if journal and not said:
            problems.append("the rerun says nothing of the journal: " + tail(out))
        if not journal and said:
            problems.append("the rerun speaks of a journal there was not: " + said[0])
        problems += ["after the rerun, not as a clean installation: " + d for d in like_clean(sc, host)]
    finally:
        host.remove()
    return problems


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
    """What a host fault did to the host: the trees of its mounts, and how to
    undo what would keep the host from being removed."""

    def __init__(self, trees=(), undo=None):
        self.trees, self.undo = list(trees), undo

    def paths(self, host):
        paths = host.changed()
        for top in self.trees:
            paths |= tree(host.root, top)
        return paths

    def below(self, rel):
        return any(rel == t or rel.startswith(t + "/") for t in self.trees)


def snapshot(host, fault):
    return {rel: entry(host.root, rel) for rel in fault.paths(host)}


def changes_since(sc, host, fault, before):
    diffs = []
    for rel in sorted(fault.paths(host) | before.keys()):
        if rel in before:
            was = before[rel]
        else:
            was = None if fault.below(rel) else entry(sc.view, rel)
        now = entry(host.root, rel)
        if was != now:
            diffs.append("%s: %s vs %s" % (rel, show(was), show(now)))
    return diffs


def mount_tmpfs(host, rel, pages, filler=False):
    """A tmpfs of the given size at rel, holding what the host has there
    (and a page of the test's own when filler), then no more free page than
    pages."""
    target = host.root + rel
    os.makedirs(target, exist_ok=True)
    keep = os.path.join(host.dir, "keep")
    shutil.copytree(target, keep, symlinks=True)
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
    the host as before and the output naming path (or a path below it).
    With fits, a run may end with status 0 when the installation fits, and
    must then leave a clean installation. Returns (status, problems)."""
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
            os.remove(host.root + "/usr/Zorvo/.full")
            problems += ["status 0, not as a clean installation: " + d for d in like_clean(sc, host)]
        elif status != 1:
            problems.append("status %d: %s" % (status, tail(out, 2)))
            problems += ["in the run log: " + line for line in (host.read(RUN_LOG) or "").splitlines()
                         if line.startswith(WARNING)]
        else:
            problems += ["not as before: " + d for d in changes_since(sc, host, fault, before)]
            if not re.search(re.escape(path) + r"(/|\b)", out):
                problems.append("the output does not name %s: %s" % (path, tail(out)))
    finally:
        if fault.undo:
            fault.undo(host)
        for top in sorted(fault.trees, reverse=True):
            sh("umount", host.root + top)
        host.remove()
    return status, problems


def full_target(sc, pages):
    def make(host):
        mount_tmpfs(host, "/usr/Zorvo", pages, filler=True)
        return Fault(["/usr/Zorvo"])
    return make


def read_only(rel, empty=False):
    def make(host):
        if empty:
            os.makedirs(host.root + rel, exist_ok=True)
            sh("mount", "-t", "tmpfs", "-o", "ro,mode=755", "zorvo-ro", host.root + rel)
        else:
            ro_bind(host, rel)
        return Fault([rel])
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


def host_faults(sc, pool):
    """The host's faults of a scenario: a target file system full with no
    free page and with one more page each time until the run fits, an
    immutable /usr/sbin, a read-only file system at /usr/Zorvo and at
    /usr/share/doc. Prints a line per kind; returns the number of cases that
    do not hold."""
    failed = 0
    results = []
    # The target full at each of its writes in turn: one free page more
    # each time, until the installation fits.
    held = cases = 0
    pages = 0
    while True:
        batch = list(pool.map(lambda p: (p, host_fault_case(sc, "full-%d" % p, full_target(sc, p), "/usr/Zorvo", True)),
                              range(pages, pages + 8)))
        done = False
        for p, (status, problems) in batch:
            if status == 0 and not problems:
                done = True
                break
            cases += 1
            if problems:
                failed += 1
                print("FAIL: %s, the target full with %d free page(s):" % (sc.title, p))
                for problem in problems:
                    print("    " + problem)
            else:
                held += 1
            if status == 0:
                done = True
                break
        if done or pages > 200:
            break
        pages += 8
    results.append("full target: %d sizes, %d held" % (cases, held))
    others = [("an immutable /usr/sbin", "sbin-immutable", immutable("/usr/sbin"), "/usr/sbin"),
              ("a read-only /usr/Zorvo", "ro-zorvo", read_only("/usr/Zorvo", empty=sc.key == "first"),
               "/usr/Zorvo"),
              ("a read-only /usr/share/doc", "ro-doc", read_only("/usr/share/doc"), "/usr/share/doc")]
    outcomes = pool.map(lambda o: host_fault_case(sc, o[1], o[2], o[3]), others)
    for (title, _, _, _), (status, problems) in zip(others, outcomes):
        if problems:
            failed += 1
            print("FAIL: %s, %s:" % (sc.title, title))
            for problem in problems:
                print("    " + problem)
        results.append("%s: %s" % (title, "not held" if problems else "held"))
    print("%s, faults of the host: %s" % (sc.title, "; ".join(results)))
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
            held = 0
            for (n, what), problems in zip(points, outcomes):
                if not problems:
                    held += 1
                    continue
                failed += 1
                print("FAIL: %s, %s at point %d (%s):" % (sc.title, kind, n, what))
                for problem in problems:
                    print("    " + problem)
            results.append("%s: %d held" % (kind, held))
        if not sc.points:
            print("FAIL: %s: the clean run traced no failure points" % sc.title)
            failed += 1
        if results:
            print("%s: %d failure points, %s (%.0f s)" % (sc.title, len(sc.points), "; ".join(results),
                                                          time.monotonic() - start))
        if args.kind in (None, "host"):
            sc.stubs = stubs
            start = time.monotonic()
            failed += host_faults(sc, pool)
            print("    (%.0f s)" % (time.monotonic() - start))
        sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
