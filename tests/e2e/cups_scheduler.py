"""A private CUPS scheduler on a loopback port: its own configuration, spool and
programs folders, and one raw queue, the default, whose test backend stores
each job's bytes in a file."""

import os
import shutil
import socket
import stat
import subprocess
import tempfile
import time

CUPS_DAEMON = "/usr/lib/cups/daemon"

# Run by cupsd as user lp: stores the job (a file argument, or standard input)
# under the folder of the device URI; a job is complete once it has its name.
BACKEND = """#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct testraw "Unknown" "Test raw backend"'
  exit 0
fi
dir="${DEVICE_URI#testraw:}"
if [ -n "$6" ]; then cat "$6"; else cat; fi > "$dir/job-$1.part" || exit 1
mv "$dir/job-$1.part" "$dir/job-$1.prn"
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class CupsScheduler:
    """Started by start(); stop() ends it by its process id and removes its folders."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tome-cups-", dir="/tmp")
        # cupsd runs its backends as lp: the folders must be open to it.
        os.chmod(self.root, 0o755)
        self.conf = self._folder("conf", 0o755)
        self.bin = self._folder("bin", 0o755)
        self.jobs = self._folder("jobs", 0o777)
        for name in ("spool", "cache", "state", "log", "tmp"):
            self._folder(name, 0o755)
        os.chmod(os.path.join(self.root, "tmp"), 0o1777)
        self.port = free_port()
        self.server = f"127.0.0.1:{self.port}"
        self.process = None
        self._write_programs()
        self._write_configuration()

    def _folder(self, name, mode):
        path = os.path.join(self.root, name)
        os.mkdir(path)
        os.chmod(path, mode)
        return path

    def _write_programs(self):
        backend_dir = os.path.join(self.bin, "backend")
        os.mkdir(backend_dir)
        os.chmod(backend_dir, 0o755)
        backend = os.path.join(backend_dir, "testraw")
        with open(backend, "w") as f:
            f.write(BACKEND)
        # Not writable by others, or cupsd will not run it; 0755 runs it as lp.
        os.chmod(backend, 0o755)
        daemon = os.path.join(self.bin, "daemon")
        os.mkdir(daemon)
        os.chmod(daemon, 0o755)
        os.symlink(os.path.join(CUPS_DAEMON, "cups-exec"), os.path.join(daemon, "cups-exec"))

    def _write_configuration(self):
        r = self.root
        with open(os.path.join(self.conf, "cups-files.conf"), "w") as f:
            f.write(f"""ServerRoot {self.conf}
ServerBin {self.bin}
DataDir /usr/share/cups
RequestRoot {r}/spool
CacheDir {r}/cache
StateDir {r}/state
TempDir {r}/tmp
ErrorLog {r}/log/error_log
AccessLog {r}/log/access_log
PageLog {r}/log/page_log
User lp
Group lp
SystemGroup root
Printcap {r}/printcap
""")
        with open(os.path.join(self.conf, "cupsd.conf"), "w") as f:
            f.write(f"""LogLevel debug
Listen 127.0.0.1:{self.port}
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow from 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow from 127.0.0.1
  </Limit>
</Policy>
""")
        # A queue without a PPD is a raw queue.
        with open(os.path.join(self.conf, "printers.conf"), "w") as f:
            f.write(f"""<DefaultPrinter testraw>
Info Test raw queue
DeviceURI testraw:{self.jobs}
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
""")
        for name in ("cupsd.conf", "cups-files.conf", "printers.conf"):
            os.chmod(os.path.join(self.conf, name), 0o644)

    def log(self):
        try:
            with open(os.path.join(self.root, "log", "error_log")) as f:
                return f.read()[-4000:]
        except OSError as e:
            return f"(no error log: {e})"

    def start(self, timeout=15.0):
        """Starts cupsd; raises RuntimeError with the reason when it does not come up."""
        if shutil.which("cupsd") is None and not os.path.exists("/usr/sbin/cupsd"):
            raise RuntimeError("cupsd is not installed (Debian package cups)")
        cupsd = shutil.which("cupsd") or "/usr/sbin/cupsd"
        self.process = subprocess.Popen(
            [cupsd, "-f", "-c", os.path.join(self.conf, "cupsd.conf"), "-s",
             os.path.join(self.conf, "cups-files.conf")],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.process.poll() is not None:
                out = self.process.stdout.read().decode(errors="replace")
                raise RuntimeError(f"cupsd ended with {self.process.returncode}: {out}\n"
                                   + self.log())
            default = subprocess.run(["lpstat", "-h", self.server, "-d"], capture_output=True,
                                     text=True)
            if default.returncode == 0 and "testraw" in default.stdout:
                return
            time.sleep(0.1)
        raise RuntimeError("cupsd did not answer on " + self.server + "\n" + self.log())

    def wait_for_jobs(self, count, timeout=20.0):
        """The bytes of the first count jobs, in job order."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            done = sorted(n for n in os.listdir(self.jobs) if n.endswith(".prn"))
            if len(done) >= count:
                result = []
                for name in sorted(done, key=lambda n: int(n[4:-4]))[:count]:
                    with open(os.path.join(self.jobs, name), "rb") as f:
                        result.append(f.read())
                return result
            time.sleep(0.1)
        raise AssertionError(f"{count} job(s) expected in {self.jobs}, found "
                             f"{os.listdir(self.jobs)}\n" + self.log())

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            os.kill(self.process.pid, 15)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, 9)
                self.process.wait()
        if self.process is not None:
            self.process.stdout.close()
        shutil.rmtree(self.root, ignore_errors=True)
