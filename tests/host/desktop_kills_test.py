#!/usr/bin/env python3
"""Desktop stations killed at varied steps on one company file, the file checked after each
kill. Under an X server (xvfb-run), the desktop program itself: each new station opens the
company (the folder's header check, the check of the whole file behind the opening), signs
in as CLK with the password typed into its "Sign In" window and opens invoice entry, and is
killed with SIGKILL at a step drawn for it (before the sign-in, as it signs in, with invoice
entry opening or open). Beside it an ADM desktop station stays open the whole time with
invoice entry up, and each round a robot station prints an instant check from a new
invoice and is killed at a time drawn for it, unless it finished first. After every kill an
ordinary reader runs the engine's quick check of the file; at the end, with every station
closed, its whole check, and the company opens and signs in again.

Environment: KLV_DESKTOP_EXE, KLV_HOST_EXE, KLV_ROBOT_EXE, KLV_ROBOT_SCRIPTS (the tests'
robot scripts); KLV_DESKTOP_KILLS (rounds, 3 unless set), KLV_DESKTOP_SEED (the draw).
Needs xdotool and a display (it leaves itself out, saying why, when either is missing).
"""
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

PASSWORD = "Kill-Loop-17"
SKIP = 77  # ctest's SKIP_RETURN_CODE for this test


def quick_check(db, whole=False):
    con = sqlite3.connect(f"file:{db}?mode=ro", uri=True, timeout=60)
    try:
        return [r[0] for r in con.execute("PRAGMA integrity_check" if whole else "PRAGMA quick_check")]
    finally:
        con.close()


def xdotool(*args, timeout=20):
    try:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, 1, "", "")


def window_of(pid, title, within):
    """The id of the process's visible window named `title`, waited for up to `within` s."""
    end = time.monotonic() + within
    while time.monotonic() < end:
        r = xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", f"^{title}")
        if r.returncode == 0 and r.stdout.split():
            return r.stdout.split()[0]
        time.sleep(0.1)
    return None


class Desktop:
    """A desktop station: the program started on the company with its user."""

    def __init__(self, exe, folder, user, log):
        self.proc = subprocess.Popen([exe, "--company", folder, "--user", user, "--run", "BrowseAPBatch"],
                                     stdout=log, stderr=log, start_new_session=True)

    def sign_in(self, within=60):
        w = window_of(self.proc.pid, "Sign In", within)
        if w is None:
            return False
        xdotool("windowfocus", "--sync", w)
        xdotool("type", "--delay", "5", PASSWORD)
        xdotool("key", "Return")
        return True

    def kill(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
        self.proc.wait()


def instant_check_script(template, folder, n):
    """instant_check.robot with an invoice number and check number of round `n`'s own."""
    text = open(template, encoding="utf-8").read()
    text = text.replace("RB-IC1", f"RB-K{n}").replace("88001", str(88100 + 2 * n)).replace(
        "88002", str(88101 + 2 * n))
    path = os.path.join(folder, f"instant_check_{n}.robot")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def main():
    if not os.environ.get("DISPLAY") or shutil.which("xdotool") is None:
        print("left out: needs a display (run under xvfb-run) and xdotool (scripts/setup installs both)")
        return SKIP
    desktop, host, robot = (os.environ[k] for k in ("KLV_DESKTOP_EXE", "KLV_HOST_EXE", "KLV_ROBOT_EXE"))
    template = os.path.join(os.environ["KLV_ROBOT_SCRIPTS"], "instant_check.robot")
    rounds = int(os.environ.get("KLV_DESKTOP_KILLS", "3"))
    seed = int(os.environ.get("KLV_DESKTOP_SEED", str(int(time.time()))))
    draw = random.Random(seed)
    print(f"seed {seed}, {rounds} rounds", flush=True)

    root = tempfile.mkdtemp(prefix="klvkills")
    folder = os.path.join(root, "demo")
    db = os.path.join(folder, "company.db")
    env = dict(os.environ, KLVAP_DEMO_PASSWORD=PASSWORD, KLV_KILLS_PASSWORD=PASSWORD)
    log = open(os.path.join(root, "stations.log"), "w")
    made = subprocess.run([host, "--create-demo", "--company", folder, "--vendors", "30", "--invoices", "200"],
                          env=env, capture_output=True, text=True)
    if made.returncode != 0:
        print("the demo company was not made:", made.stdout, made.stderr)
        return 1
    faults = []
    keep = Desktop(desktop, folder, "ADM", log)
    if not keep.sign_in():
        faults.append("the ADM station showed no Sign In window")
    elif window_of(keep.proc.pid, "Accounts Payable Invoices", 60) is None:
        faults.append("the ADM station did not sign in and open invoice entry")
    steps = ["before signing in", "signing in", "opening invoice entry", "in invoice entry"]
    try:
        for n in range(1, rounds + 1):
            step = steps[(n - 1) % len(steps)] if n <= len(steps) else draw.choice(steps)
            station = Desktop(desktop, folder, "CLK", log)
            printer = os.path.join(root, f"printed-{n}")
            check = subprocess.Popen([robot, "--company", folder, "--user", "ADM", "--password-env",
                                      "KLV_KILLS_PASSWORD", "--run", "BrowseAPBatch", "--print-to", printer,
                                      instant_check_script(template, root, n)],
                                     env=env, stdout=log, stderr=log, start_new_session=True)
            # Killed at its own drawn time, whatever step the desktop station is at then.
            def kill_robot(robot_station=check):
                if robot_station.poll() is None:
                    os.killpg(robot_station.pid, signal.SIGKILL)
            killer = threading.Timer(draw.uniform(0.1, 1.5), kill_robot)
            killer.start()
            if step == "before signing in":
                window_of(station.proc.pid, "Sign In", 60)
                time.sleep(draw.uniform(0.0, 0.5))
            else:
                station.sign_in()
                if step == "signing in":
                    time.sleep(draw.uniform(0.0, 0.3))
                elif step == "opening invoice entry":
                    time.sleep(draw.uniform(0.3, 1.2))
                else:
                    if window_of(station.proc.pid, "Accounts Payable Invoices", 60) is None:
                        faults.append(f"round {n}: the CLK station did not sign in and open invoice entry")
                    time.sleep(draw.uniform(0.0, 1.0))
            station.kill()
            killer.join()
            robot_ended = check.wait()
            found = quick_check(db)
            told = "killed" if robot_ended == -signal.SIGKILL else f"finished (exit {robot_ended})"
            print(f"round {n}: desktop killed {step}, robot {told}: {found[0]}", flush=True)
            if found != ["ok"]:
                faults.append(f"round {n} (desktop killed {step}, robot {told}): {found[:5]}")
                break
        if keep.proc.poll() is not None:
            faults.append("the ADM station ended by itself")
    finally:
        keep.kill()
    found = quick_check(db, whole=True)
    print(f"every station gone: {found[0]}", flush=True)
    if found != ["ok"]:
        faults.append(f"with every station gone: {found[:5]}")
    again = subprocess.run([host, "--company", folder, "--user", "ADM", "--password-env", "KLV_KILLS_PASSWORD",
                            "--backups"], env=env, capture_output=True, text=True)
    if again.returncode != 0:
        faults.append(f"the company does not open and sign in again: {again.stdout} {again.stderr}")
    log.close()
    for f in faults:
        print("FAULT:", f)
    if faults:
        print("the stations' output:", os.path.join(root, "stations.log"))
        return 1
    shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
