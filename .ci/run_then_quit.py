#!/usr/bin/env python3
"""Runs `./build.sh run` in an 80 x 25 pseudo-terminal as a new user would, waits for the main menu, ends
the quiz with E and then Space (the end screen's key), and fails unless the menu showed and the program
exited with status 0."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

# Texts without blanks: the painter may skip unchanged blank cells with cursor moves.
STEPS = [(b"DataBase", b"E", 1800), (b"Continue....", b" ", 60)]


def main() -> int:
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execvp("./build.sh", ["./build.sh", "run"])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    closed = False

    def read_some(timeout: float) -> None:
        nonlocal seen, closed
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            closed = True
        seen = (seen + chunk)[-200000:]

    for landmark, key, limit in STEPS:
        deadline = time.monotonic() + limit
        while landmark not in seen:
            if closed or time.monotonic() > deadline:
                print(f"run_then_quit: {landmark.decode()!r} never showed", file=sys.stderr)
                sys.stderr.write(seen[-3000:].decode("utf-8", "replace") + "\n")
                if not closed:
                    os.kill(pid, 9)
                return 1
            read_some(1.0)
        seen = b""
        time.sleep(0.5)
        os.write(fd, key)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            code = os.waitstatus_to_exitcode(status)
            print(f"run_then_quit: the quiz showed its main menu and ended with status {code}")
            return 0 if code == 0 else 1
        if not closed:
            read_some(0.2)
        else:
            time.sleep(0.2)
    print("run_then_quit: the quiz did not end after E and Space", file=sys.stderr)
    os.kill(pid, 9)
    return 1


if __name__ == "__main__":
    sys.exit(main())
