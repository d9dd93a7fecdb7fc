# The fleet test's way to its hosts: each host is a directory holding a
# throw-away copy of this machine (an overlay over its root file system that
# the test mounted), and a command runs on it through chroot, as root, in a
# process namespace of its own with its own /proc: as on separate machines,
# the installer on one host never sees the programs running on another.
# ansible-core has no chroot connection of its own; real fleets are reached
# over ssh.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = """
    name: overlay_chroot
    short_description: run commands in a host that is a directory of this machine
    description:
        - Runs every command with chroot(8) below the host's directory, as root,
          in a process namespace of its own (unshare(1)); files are copied in
          and out through the same chroot.
    options:
      remote_addr:
        description: the host's root directory
        default: inventory_hostname
        vars:
          - name: ansible_host
"""

import os
import subprocess

from ansible.errors import AnsibleConnectionFailure, AnsibleError
from ansible.module_utils.common.text.converters import to_bytes
from ansible.plugins.connection import ConnectionBase


class Connection(ConnectionBase):
    transport = "overlay_chroot"
    has_pipelining = True
    default_user = "root"

    def _connect(self):
        self.root = self.get_option("remote_addr")
        if not os.path.isfile(os.path.join(self.root, "bin/sh")):
            raise AnsibleConnectionFailure("%s holds no host: no bin/sh" % self.root)
        self._connected = True
        return self

    def _chroot(self, args, stdin, stdout):
        # The controller's temporary directory is no place on the host.
        env = dict(os.environ)
        env.pop("TMPDIR", None)
        proc = os.path.join(self.root, "proc")
        return subprocess.Popen(["unshare", "--pid", "--fork", "--mount-proc=" + proc,
                                 "chroot", self.root] + args, stdin=stdin, stdout=stdout,
                                stderr=subprocess.PIPE, env=env)

    def exec_command(self, cmd, in_data=None, sudoable=False):
        super(Connection, self).exec_command(cmd, in_data=in_data, sudoable=sudoable)
        p = self._chroot(["/bin/sh", "-c", cmd], subprocess.PIPE, subprocess.PIPE)
        out, err = p.communicate(in_data)
        return p.returncode, out, err

    def put_file(self, in_path, out_path):
        super(Connection, self).put_file(in_path, out_path)
        with open(to_bytes(in_path), "rb") as source:
            p = self._chroot(["/bin/sh", "-c", 'cat > "$1"', "sh", out_path], source,
                             subprocess.DEVNULL)
            _, err = p.communicate()
        if p.returncode != 0:
            raise AnsibleError("cannot write %s: %s" % (out_path, err))

    def fetch_file(self, in_path, out_path):
        super(Connection, self).fetch_file(in_path, out_path)
        with open(to_bytes(out_path), "wb") as dest:
            p = self._chroot(["cat", "--", in_path], subprocess.DEVNULL, dest)
            _, err = p.communicate()
        if p.returncode != 0:
            raise AnsibleError("cannot read %s: %s" % (in_path, err))

    def close(self):
        self._connected = False
