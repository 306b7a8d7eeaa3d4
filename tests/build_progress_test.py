#!/usr/bin/env python3
"""scripts/build-progress, the filter of scripts/run's build output: fed slowly through a
pipe it passes each step's progress on as the step's line arrives, plain lines at each
tenth when its output is not a terminal and one line drawn over in place when it is."""
import os
import pathlib
import pty
import select
import subprocess
import time
import unittest

FILTER = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "build-progress"


def read_until(fd, wanted, seconds=5.0):
    """What arrives on fd until it holds `wanted` (bytes), or the time is up."""
    got = b""
    end = time.monotonic() + seconds
    while wanted not in got:
        left = end - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # a pseudo-terminal whose other end closed
            break
        if not chunk:
            break
        got += chunk
    return got


class BuildProgress(unittest.TestCase):
    def start(self, stdout):
        return subprocess.Popen([str(FILTER)], stdin=subprocess.PIPE, stdout=stdout, bufsize=0)

    def feed(self, proc, text):
        proc.stdin.write(text.encode())
        proc.stdin.flush()

    def test_each_line_is_passed_on_as_it_arrives_through_a_pipe(self):
        out_r, out_w = os.pipe()
        proc = self.start(out_w)
        os.close(out_w)
        try:
            self.feed(proc, "-- configuring\n")
            # A step's line, with the build's next line still to come: its tenth shows now.
            for step, tenth in [(1, b"10%"), (3, b"30%"), (7, b"70%"), (9, b"90%")]:
                self.feed(proc, f"[{step}/10] Building CXX object src/part{step}.cpp.o\n")
                got = read_until(out_r, tenth)
                self.assertEqual(got, b"scripts/run: building " + tenth + b"\n", f"step {step}")
            self.feed(proc, "[10/10] Linking CXX executable klvap-desktop")  # no newline at the end
            proc.stdin.close()
            self.assertEqual(read_until(out_r, b"100%\n"), b"scripts/run: building 100%\n")
            self.assertEqual(proc.wait(5), 0)
            self.assertEqual(read_until(out_r, b"anything more", 1), b"")
        finally:
            if proc.poll() is None:
                proc.kill()
            os.close(out_r)

    def test_on_a_terminal_one_line_is_drawn_in_place(self):
        master, slave = pty.openpty()
        proc = self.start(slave)
        os.close(slave)
        try:
            for step in (1, 2, 4):
                self.feed(proc, f"[{step}/4] step {step}\n")
                wanted = f"\rscripts/run: building {100 * step // 4:3d}% ({step} of 4 steps)".encode()
                self.assertEqual(read_until(master, wanted), wanted, f"step {step}")
            proc.stdin.close()
            self.assertEqual(proc.wait(5), 0)
            self.assertIn(b"\n", read_until(master, b"\n"))  # the line ends when the build does
        finally:
            if proc.poll() is None:
                proc.kill()
            os.close(master)


if __name__ == "__main__":
    unittest.main()
