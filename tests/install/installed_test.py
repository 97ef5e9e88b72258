#!/usr/bin/env python3
"""Runs the installed programs as a user would, from a folder that holds no question bank.

  installed_test.py --version V --build BUILD [--cmake CMAKE]   installs BUILD into a temporary prefix,
                                                                 moves it, and checks the moved install
  installed_test.py --version V --prefix /usr --bindir games    checks an install already in place
                                                                 (the Debian package)

Checks: the files are where they belong; --version and --help of both programs; the quiz finds the
bundled bank in <datadir> and reaches its main menu; a teacher's template builds into a bank.
On a temporary install also: with the bundled bank gone, the quiz names where it looked and ends
with status 1 before taking the screen over.
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

FILES = [
    "BIN/myolex",
    "BIN/myolex-bank",
    "share/myolex/Anatomy.dat",
    "share/doc/myolex/copyright",
    "share/doc/myolex/questions.csv",
    "share/doc/myolex/template.csv",
    "share/man/man6/myolex.6.gz",
    "share/man/man1/myolex-bank.1.gz",
]

failures = []


def check(ok, what, detail=""):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)
        if detail:
            print("        " + detail.replace("\n", "\n        "))


def run(args, cwd, env, stdin=None):
    return subprocess.run(args, cwd=cwd, env=env, input=stdin, capture_output=True, timeout=60)


class Pty:
    """The program in an 80 x 25 pseudo-terminal; what it writes is gathered as bytes."""

    def __init__(self, args, cwd, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve(args[0], args, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""
        self.closed = False
        self.status = None

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            self.closed = True
        self.seen += chunk

    def wait_for(self, text, limit):
        deadline = time.monotonic() + limit
        while text not in self.seen:
            if self.closed or time.monotonic() > deadline:
                return False
            self._read(0.5)
        return True

    def type(self, keys):
        os.write(self.fd, keys)

    def end(self, limit):
        """The exit status once the program has ended, or None (it is then killed)."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                while not self.closed:
                    self._read(0.2)
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            if not self.closed:
                self._read(0.2)
            else:
                time.sleep(0.1)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return None

    def text(self):
        return self.seen[-2000:].decode("utf-8", "replace")


def check_programs(prefix, bindir, version, work):
    """The checks that hold for any install: a temporary one or the package's."""
    for f in FILES:
        f = f.replace("BIN", bindir)
        check(os.path.isfile(os.path.join(prefix, f)), "installed: " + f)

    elsewhere = os.path.join(work, "elsewhere")  # a folder with no Anatomy.dat in it
    os.makedirs(elsewhere, exist_ok=True)
    env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(work, "home"), "TERM": "xterm-256color"}
    os.makedirs(env["HOME"], exist_ok=True)
    quiz = os.path.join(prefix, bindir, "myolex")
    tool = os.path.join(prefix, bindir, "myolex-bank")

    for program in (quiz, tool):
        name = os.path.basename(program)
        r = run([program, "--version"], elsewhere, env)
        first = r.stdout.decode(errors="replace").split("\n")[0]
        check(r.returncode == 0 and version in first, f"{name} --version names {version}, status 0",
              f"status {r.returncode}: {first!r} {r.stderr.decode(errors='replace')}")
        r = run([program, "--help"], elsewhere, env)
        out = r.stdout.decode(errors="replace")
        check(r.returncode == 0 and "Usage:" in out and "xit status" in out,
              f"{name} --help shows the usage and the exit statuses, status 0",
              f"status {r.returncode}: {out[:300]!r}")

    # The bundled bank, found in <datadir> from a folder without one.
    p = Pty([quiz], elsewhere, env)
    menu = p.wait_for(b"DataBase", 60)
    if menu:
        time.sleep(0.3)
        p.type(b"E")
        menu = p.wait_for(b"Continue....", 30)
        time.sleep(0.3)
        p.type(b" ")
    status = p.end(30)
    check(menu and status == 0, "myolex started elsewhere finds the bundled bank and ends with status 0",
          f"status {status}; the screen ended with: {p.text()!r}")

    # A teacher's template builds into a bank as it is, through standard input.
    template = run([tool, "template"], elsewhere, env)
    check(template.returncode == 0 and template.stdout.startswith(b"QNUM,QUEST,AN1,AN2,AN3,AN4,AN5"),
          "myolex-bank template writes the header first, status 0", repr(template.stdout[:200]))
    built = run([tool, "build", "-", "-o", "x.dat"], elsewhere, env, stdin=template.stdout)
    checked = run([tool, "check", "x.dat"], elsewhere, env)
    check(built.returncode == 0 and checked.returncode == 0,
          "myolex-bank template | myolex-bank build - -o x.dat gives a bank that check accepts",
          (built.stderr + checked.stderr).decode(errors="replace"))
    return quiz, elsewhere, env


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--version", required=True)
    ap.add_argument("--build")
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--prefix")
    ap.add_argument("--bindir", default="bin")
    a = ap.parse_args()
    if bool(a.build) == bool(a.prefix):
        ap.error("give --build or --prefix")

    work = tempfile.mkdtemp(prefix="myolex-install-")
    try:
        if a.prefix:
            check_programs(a.prefix, a.bindir, a.version, work)
        else:
            # Installed in one place and then moved: the quiz must find its bank from where it now is.
            first = os.path.join(work, "first")
            r = run([a.cmake, "--install", a.build, "--prefix", first], work, None)
            check(r.returncode == 0, "cmake --install into a temporary prefix", r.stderr.decode(errors="replace"))
            if r.returncode != 0:
                return 1
            prefix = os.path.join(work, "moved")
            shutil.move(first, prefix)
            quiz, elsewhere, env = check_programs(prefix, a.bindir, a.version, work)

            # No bank anywhere: the places looked in are named before the screen is taken over.
            os.remove(os.path.join(prefix, "share/myolex/Anatomy.dat"))
            p = Pty([quiz], elsewhere, env)
            status = p.end(10)
            said = p.text()
            # The installed bank's place may be named as found, through the program's own folder.
            installed = [os.path.join(prefix, "share/myolex/Anatomy.dat"), os.path.join(prefix, a.bindir, "../share/myolex/Anatomy.dat")]
            named = (said.count("Anatomy.dat") >= 3 and os.path.join(env["HOME"], ".local/share/myolex/Anatomy.dat") in said
                     and any(place in said for place in installed))
            check(status == 1 and named and "myolex-bank build" in said and "\x1b[?1049h" not in said,
                  "with no bank the quiz names every place looked in and how to build one, status 1, screen untouched",
                  f"status {status}: {said!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
