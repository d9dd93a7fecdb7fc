#!/bin/bash
# The Ansible role contrib/ansible/roles/zorvo_setup across a fleet of three
# throw-away hosts, driven by the example playbook as an administrator runs
# it: the demo installed on all three, a second run that changes nothing,
# the second version on two of them, check mode on the third showing the
# plan and changing nothing, a host where a foreign file conflicts failing
# with its path while the others run on, and the removal (state absent)
# leaving every host as it was before the first run.
#
# A host is a copy of this machine: an overlay over the root file system
# whose changes are kept in memory, mounted in a mount and process namespace
# of the test's own (nothing the hosts do reaches the machine, and all of it
# goes when the test ends), with /proc and /dev bound in; Ansible reaches it
# through the small connection plugin fleet/overlay_chroot.py (chroot). The
# controller keeps its files below the build tree. Each step prints
# Ansible's output with its play recap.
set -u

source_dir=${ZORVO_SOURCE_DIR:?}
build=${ZORVO_BINARY_DIR:?}
source "$source_dir/tests/system/checks.sh"

# --- inside the namespaces ------------------------------------------------------
# The lines of each host's changes: what its overlay's upper layer holds, a
# directory that is only a copy of the machine's own left out. Ansible's own
# directory for its temporary files and the installer's run log, which stays
# after every run, are named by the caller.
host_changes() { # host
	python3 - "$layers/$1/upper" <<'PY'
import hashlib, os, stat, sys
upper = sys.argv[1]
for top, dirs, files in os.walk(upper):
    dirs.sort()
    for name in sorted(dirs + files):
        path = os.path.join(top, name)
        rel = path[len(upper):]
        st = os.lstat(path)
        head = "%o %d:%d" % (st.st_mode, st.st_uid, st.st_gid)
        if stat.S_ISDIR(st.st_mode):
            try:
                opaque = os.getxattr(path, "trusted.overlay.opaque") == b"y"
            except OSError:
                opaque = False
            try:
                was = os.lstat(rel)
                same = (was.st_mode, was.st_uid, was.st_gid) == (st.st_mode, st.st_uid, st.st_gid)
            except OSError:
                same = False
            if not same or opaque:
                print(rel, head, "opaque" if opaque else "")
        elif stat.S_ISCHR(st.st_mode) and st.st_rdev == 0:
            print(rel, "removed")
        elif stat.S_ISLNK(st.st_mode):
            print(rel, head, "->", os.readlink(path))
        else:
            with open(path, "rb") as f:
                print(rel, head, st.st_size, hashlib.sha256(f.read()).hexdigest())
PY
}

# The changes of a host that count: Ansible's temporary directory and the
# installer's run log left out.
lasting_changes() { # host
	host_changes "$1" | grep -v -E '^/(root/\.ansible|tmp/setup\.log)( |/)'
}

make_host() { # name
	local root=$hosts/$1 layer=$layers/$1
	mkdir -p "$root" "$layer/upper" "$layer/work" || return 1
	mount -t overlay overlay \
		-o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" \
		-o redirect_dir=off,metacopy=off,index=off "$root" || return 1
	mount --rbind /proc "$root/proc" && mount --rbind /dev "$root/dev" &&
		mount --rbind /sys "$root/sys"
}

# play TITLE ARGS...: one step, the example playbook run with ARGS; its
# output is printed and kept in $out.
play() {
	local title=$1 start=$SECONDS
	shift
	out=$(ansible-playbook -i "$scratch/inventory" "$source_dir/contrib/ansible/playbook.yml" \
		-e "zorvo_site=$build/demo-site" "$@" 2>&1)
	echo "== $title ($((SECONDS - start)) s): ansible-playbook ${*//$build/BUILD}"
	printf '%s\n' "$out"
}

# The recap numbers of host: "changed=N failed=M".
recap() { # host
	printf '%s\n' "$out" | sed -n "s/^$1 *: .* changed=\([0-9]*\) .* failed=\([0-9]*\) .*/changed=\1 failed=\2/p"
}

expect_recap() { # what host expected
	check "$1: recap of $2" "$3" "$(recap "$2")"
}

on_host() { # host command...
	local h=$1
	shift
	chroot "$hosts/$h" "$@"
}

inside() {
	scratch=$1
	layers=$scratch/layers
	hosts=$scratch/hosts
	mkdir -p "$layers" "$hosts" "$scratch/ansible/tmp"
	mount -t tmpfs -o mode=0700 fleet "$layers" || fail "no tmpfs for the hosts"
	for h in h1 h2 h3; do
		make_host "$h" || {
			fail "cannot make host $h"
			return
		}
	done
	cat >"$scratch/inventory" <<-INV
		[print_servers]
		h1 ansible_host=$hosts/h1
		h2 ansible_host=$hosts/h2
		h3 ansible_host=$hosts/h3

		[print_servers:vars]
		ansible_connection=overlay_chroot
		ansible_become=false
		ansible_python_interpreter=/usr/bin/python3
	INV
	export ANSIBLE_CONNECTION_PLUGINS=$source_dir/tests/system/fleet
	export ANSIBLE_ROLES_PATH=$source_dir/contrib/ansible/roles
	export ANSIBLE_HOME=$scratch/ansible ANSIBLE_LOCAL_TEMP=$scratch/ansible/tmp
	export ANSIBLE_NOCOLOR=1 ANSIBLE_PIPELINING=1 ANSIBLE_FORKS=3 ANSIBLE_RETRY_FILES_ENABLED=0
	: >"$scratch/ansible.cfg" # no settings of the machine's or the user's
	export ANSIBLE_CONFIG=$scratch/ansible.cfg PYTHONDONTWRITEBYTECODE=1 TMPDIR=$scratch/ansible/tmp
	local v1=$build/demo-site v2=$build/demo-v2-site h

	# Ansible's first visit makes its directory on each host.
	ansible print_servers -i "$scratch/inventory" -m ansible.builtin.ping >/dev/null 2>&1 ||
		fail "the hosts cannot be reached"
	declare -A before
	for h in h1 h2 h3; do
		before[$h]=$(lasting_changes "$h")
	done
	check "a fresh host holds no changes" "" "${before[h1]}"

	play "install the demo on all three hosts"
	for h in h1 h2 h3; do
		expect_recap install "$h" "changed=1 failed=0"
		on_host "$h" "$build/bin/setup" --verify >/dev/null ||
			fail "install: $h: setup --verify finds differences"
	done
	play "the same again"
	for h in h1 h2 h3; do
		expect_recap again "$h" "changed=0 failed=0"
	done
	# The second version as an archive of the site, as a package maker ships it.
	tar -C "$v2" -czf "$scratch/demo-v2-site.tar.gz" . || fail "cannot pack the site"
	play "the second version on h1 and h2, from an archive of the site" \
		-e "zorvo_site=$scratch/demo-v2-site.tar.gz" --limit h1,h2
	for h in h1 h2; do
		expect_recap upgrade "$h" "changed=1 failed=0"
		grep -q '^Resolution *1200$' "$hosts/$h/usr/Zorvo/qvxx/qvxx.conf" ||
			fail "upgrade: $h: qvxx.conf is not the second version's"
	done
	cmp -s "$hosts/h3/usr/Zorvo/qvxx/qvxx.conf" "$hosts/h1/usr/Zorvo/qvxx/qvxx.conf" &&
		fail "upgrade: h3 has the second version"

	local h3_was
	h3_was=$(host_changes h3)
	play "check mode on h3: the plan of the upgrade" -e "zorvo_site=$v2" --limit h3 --check --diff
	expect_recap check h3 "changed=1 failed=0"
	for line in "+/usr/Zorvo/qvxx/ppd/ZQV300.ppd" "-/usr/Zorvo/qvxx/qvxx.conf (as it stands)" \
		"+/usr/Zorvo/qvxx/qvxx.conf (as the run leaves it)" \
		"-/usr/Zorvo/qvxx/ppd/ZQV100.ppd (as it stands)"; do
		grep -qxF -- "$line" <<<"$out" || fail "check: no plan line [$line]"
	done
	check "check: h3 changed" "$h3_was" "$(host_changes h3)"

	play "state absent on h3" -e zorvo_state=absent --limit h3
	expect_recap "absent h3" h3 "changed=1 failed=0"
	printf '#!/bin/sh\necho the administrator'"'"'s own\n' >"$hosts/h3/usr/bin/qvqadmin"
	play "the second version everywhere; on h3 a foreign /usr/bin/qvqadmin" -e "zorvo_site=$v2"
	expect_recap foreign h1 "changed=0 failed=0"
	expect_recap foreign h2 "changed=0 failed=0"
	expect_recap foreign h3 "changed=0 failed=1"
	grep -q "/usr/bin/qvqadmin: already there and not the package's" <<<"$out" ||
		fail "foreign: the failure does not name the path"
	grep -q "the administrator's own" "$hosts/h3/usr/bin/qvqadmin" ||
		fail "foreign: the foreign file was replaced"
	[ ! -e "$hosts/h3/usr/Zorvo" ] || fail "foreign: h3 got the package"
	rm "$hosts/h3/usr/bin/qvqadmin" # the test's own file

	play "state absent everywhere" -e zorvo_state=absent
	expect_recap absent h1 "changed=1 failed=0"
	expect_recap absent h2 "changed=1 failed=0"
	expect_recap absent h3 "changed=0 failed=0"
	for h in h1 h2 h3; do
		check "absent: $h is not as before the first run" "${before[$h]}" "$(lasting_changes "$h")"
	done

	# The role as ansible-lint sees it (its cache below the scratch).
	if command -v ansible-lint >/dev/null; then
		HOME=$scratch/home XDG_CACHE_HOME=$scratch/home/.cache \
			ansible-lint --offline --nocolor "$source_dir/contrib/ansible" >"$scratch/lint.log" 2>&1 ||
			fail "ansible-lint: $(tail -20 "$scratch/lint.log")"
		echo "== ansible-lint: $(tail -1 "$scratch/lint.log")"
	fi
	((failures == 0))
}

if [[ ${1:-} == --inside ]]; then
	inside "$2"
	exit
fi

# --- on the machine ---------------------------------------------------------------
((EUID == 0)) || skip "the hosts need root"
if ! command -v ansible-playbook >/dev/null || ! command -v ansible-lint >/dev/null; then
	DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ansible-core ansible-lint >/dev/null ||
		skip "ansible-core and ansible-lint cannot be installed"
fi
mkdir -p "$build/test-scratch"
scratch=$(mktemp -d "$build/test-scratch/fleet.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cmake --build "$build" --target setup demo_site demo_v2_site >"$scratch/build.log" 2>&1 ||
	fail "the demo sites cannot be built: $(tail -5 "$scratch/build.log")"
start=$SECONDS
unshare --mount --pid --fork --mount-proc --propagation private bash "$0" --inside "$scratch"
status=$?
echo "fleet test: $((SECONDS - start)) seconds"
((status == 0 && failures == 0)) || exit 1
echo "PASS"
