#!/usr/bin/env python3
"""Soak: the real ostrel under Xvfb against the paced gkt4100-sim for a while.

    ostrel_soak.py OSTREL SIM OUT [SECONDS] [--transfer-every S] [--shots]

Meanwhile, as a user would, round after round: pages are switched in the tree
with the keyboard, the PIN ("Установить" on the common page) and both clock
buttons are pressed, the COM port dialog is opened and cancelled, and every
--transfer-every seconds (default 180; one in a run shorter than that) a
transfer runs (program, read, compare in turn). Then Alt+F4 closes it.

Reported from the simulator's log (one line per request, its first field the
monotonic time in seconds) and from /proc/<pid>/status: polls (identification
requests) per minute, the peak and final resident memory, and every services
pass that took longer than three identification time-outs while nothing else
(a transfer, the port dialog) had the port. Fails when the program dies, does
not close, stops polling, or a transfer does not end.
"""

import argparse
import os
import random
import re
import signal
import subprocess
import sys
import time

# The identification reply is 23 characters: 250 ms + 5 ms a character.
TIMEOUT_S = (250 + 5 * 23) / 1000.0
SLOW_PASS_S = 3 * TIMEOUT_S

# Tree indices (depth first): the pages the tour visits.
COMMON, CONNECTION1, CLOCK, ARM, INPUT3, RELAY1 = 1, 2, 10, 12, 16, 23
# Menus by keyboard: Alt, Right to the menu, Down into it, Down to the item.
SETTINGS, CONTROLLER = 2, 3  # Правка is menu 1
# Buttons on the pages, in window coordinates (the window has a fixed size).
BUTTONS = {"pin": (352, 245), "clock set": (497, 263), "clock sync": (496, 290)}

TRANSFER_TITLE = "Передача данных"
PORT_TITLE = "Выбор COM порта"
ACTIONS = [(0, "Программирование завершено"), (1, "Конфигурация считана"), (2, "Конфигурация контроллера")]


def run(*args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, **kw)


def wait_for(pred, seconds, step=0.1):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if pred():
            return True
        time.sleep(step)
    return pred()


class Soak:
    def __init__(self, a):
        a.ostrel, a.sim = os.path.abspath(a.ostrel), os.path.abspath(a.sim)
        self.a = a
        self.out = os.path.abspath(a.out)
        self.procs = []
        self.busy = []  # (start, end) monotonic: the port was someone else's
        self.rss_peak_kb = 0
        self.failures = []
        self.counts = {"pages": 0, "pin": 0, "clock": 0, "port dialog": 0, "transfers": 0}

    def fail(self, what):
        self.failures.append(what)
        print("FAIL:", what, file=sys.stderr)

    def start(self):
        os.system(f"rm -rf '{self.out}'")
        os.makedirs(f"{self.out}/work")
        os.makedirs(f"{self.out}/runtime", mode=0o700)
        self.port = f"{self.out}/ttyGKT"
        self.start_sim(f"{self.out}/sim.log")
        # DORIzuv.cfg: the bytes for COM2, then the tail naming the port.
        name = self.port.encode()
        with open(f"{self.out}/work/DORIzuv.cfg", "wb") as f:
            f.write(b"[DORIzuvCfg]\x02\x85\x42\xb8\x20\x00PORT" + bytes([len(name)]) + name)
        # A display number of its own, at random far above the ones a desktop
        # and xvfb-run use: a server taking the lowest free number could take
        # one another test's server has just given up, whose last steps of
        # ending then remove the new server's socket.
        display = ""
        for _ in range(8):
            n = str(random.randrange(200, 4000))
            if os.path.exists(f"/tmp/.X{n}-lock"):
                continue
            xvfb = subprocess.Popen(["Xvfb", ":" + n, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if xvfb.poll() is not None:
                    break
                if subprocess.run(["xdotool", "getmouselocation"], env=dict(os.environ, DISPLAY=":" + n),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                    display = n
                    break
                time.sleep(0.1)
            if display:
                self.procs.append(xvfb)
                break
            xvfb.kill()
            xvfb.wait()
        if not display:
            raise SystemExit("Xvfb did not start")
        os.environ.update(DISPLAY=":" + display, XDG_RUNTIME_DIR=f"{self.out}/runtime", QT_QPA_PLATFORM="xcb")
        self.ostrel = subprocess.Popen([self.a.ostrel], cwd=f"{self.out}/work",
                                       stdout=open(f"{self.out}/ostrel.out", "w"), stderr=subprocess.STDOUT)
        self.procs.append(self.ostrel)
        wid = run("timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                  "^Программатор GSM контроллера GKT4100$").stdout.split()
        if not wid:
            raise SystemExit("no ostrel window")
        self.win = wid[0]
        self.started = time.monotonic()

    def start_sim(self, log):
        self.log = log
        self.sim = subprocess.Popen([self.a.sim, "--link", self.port, "--pace", "--state", "3", "--input", "3=200",
                                     "--log", log], stdout=open(log + ".out", "w"), stderr=subprocess.STDOUT)
        self.procs.append(self.sim)
        if not wait_for(lambda: os.path.islink(self.port), 10):
            raise SystemExit("the simulator did not start")

    def alive(self):
        return self.ostrel.poll() is None

    def memory(self):
        try:
            status = open(f"/proc/{self.ostrel.pid}/status").read()
        except OSError:
            return None
        hwm = int(re.search(r"VmHWM:\s+(\d+)", status).group(1))
        rss = int(re.search(r"VmRSS:\s+(\d+)", status).group(1))
        self.rss_peak_kb = max(self.rss_peak_kb, hwm)
        return hwm, rss

    def focus(self):
        if run("xdotool", "windowfocus", "--sync", self.win).returncode != 0:
            run("xdotool", "windowfocus", self.win)
        time.sleep(0.2)

    def key(self, *keys):
        for k in keys:
            run("xdotool", "key", k)

    def shown(self, title):
        return run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").returncode == 0

    def menu(self, menu, item):
        self.focus()
        self.key("alt")
        time.sleep(0.3)
        self.key(*(["Right"] * menu), "Down", *(["Down"] * item))
        time.sleep(0.2)
        self.key("Return")

    def page(self, index):
        self.focus()
        run("xdotool", "mousemove", "--window", self.win, "40", "70", "click", "1")
        self.key("Home")
        for _ in range(index):
            self.key("Down")
            time.sleep(0.03)
        self.counts["pages"] += 1
        time.sleep(1.0)

    def click(self, button):
        x, y = BUTTONS[button]
        run("xdotool", "mousemove", "--window", self.win, str(x), str(y), "click", "1")
        time.sleep(0.5)

    def shot(self, name):
        if self.a.shots:
            run("import", "-window", "root", f"{self.out}/{name}.png")

    def port_dialog(self):
        t0 = time.monotonic()
        self.menu(SETTINGS, 0)
        if not wait_for(lambda: self.shown(PORT_TITLE), 10):
            self.fail("the COM port dialog did not open")
            return
        time.sleep(1.0)
        self.shot("port-dialog")
        self.key("Escape")
        if not wait_for(lambda: not self.shown(PORT_TITLE), 10):
            self.fail("the COM port dialog did not close")
        self.busy.append((t0, time.monotonic() + 0.5))
        self.counts["port dialog"] += 1

    def transfer(self):
        item, _ = ACTIONS[self.counts["transfers"] % len(ACTIONS)]
        t0 = time.monotonic()
        self.menu(CONTROLLER, item)
        if not wait_for(lambda: self.shown(TRANSFER_TITLE), 10):
            self.fail("the progress dialog did not open")
            return
        self.shot(f"transfer-{item}")
        if not wait_for(lambda: not self.shown(TRANSFER_TITLE), 60, 0.25):
            self.fail("a transfer did not end within 60 s")
        self.busy.append((t0, time.monotonic() + 0.5))
        self.counts["transfers"] += 1

    def tour(self):
        deadline = self.started + self.a.seconds
        every = self.a.transfer_every
        next_transfer = self.started + min(every, self.a.seconds / 3)
        steps = [
            lambda: self.page(COMMON),
            lambda: (self.click("pin"), self.counts.__setitem__("pin", self.counts["pin"] + 1)),
            lambda: self.page(CLOCK),
            lambda: (self.click("clock set"), self.click("clock sync"),
                     self.counts.__setitem__("clock", self.counts["clock"] + 2)),
            lambda: self.page(ARM),
            lambda: self.page(INPUT3),
            self.port_dialog,
            lambda: self.page(CONNECTION1),
            lambda: self.page(RELAY1),
        ]
        n = 0
        while time.monotonic() < deadline and self.alive():
            if time.monotonic() >= next_transfer:
                self.transfer()
                next_transfer = time.monotonic() + every
            else:
                steps[n % len(steps)]()
                if n < len(steps):
                    self.shot(f"step-{n}")
                n += 1
            self.memory()
            time.sleep(1.0)

    def close(self):
        self.final = self.memory()
        self.focus()
        self.key("alt+F4")
        if not wait_for(lambda: not self.alive(), 10):
            self.fail("ostrel did not close")
        elif self.ostrel.returncode != 0:
            self.fail(f"ostrel ended with {self.ostrel.returncode}")
        cnt = f"{self.out}/work/default.cnt"
        if not os.path.exists(cnt) or os.path.getsize(cnt) == 0:
            self.fail("default.cnt was not written")

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()

    def report(self):
        polls, prev, slow, kinds = [], None, [], {}
        for line in open(self.log, errors="replace"):
            f = line.split()
            if len(f) < 2:
                continue
            t = float(f[0])
            kinds[f[1]] = kinds.get(f[1], 0) + 1
            if f[1] == "identify":
                polls.append(t)
                if prev is not None and t - prev > SLOW_PASS_S and not any(
                        s - 0.5 <= t and prev <= e for s, e in self.busy):
                    slow.append((prev - self.started, t - prev))
                prev = t
        minutes = max((time.monotonic() - self.started) / 60.0, 1e-9)
        per_minute = len(polls) / minutes
        print(f"soak: {minutes:.1f} min, {len(polls)} polls, {per_minute:.0f} polls/min")
        print("soak: done " + ", ".join(f"{k} {v}" for k, v in self.counts.items()))
        print("soak: the controller saw " + ", ".join(f"{k} {v}" for k, v in sorted(kinds.items())))
        if self.counts["pin"] and not kinds.get("register"):
            self.fail("the PIN button sent nothing")
        if self.counts["clock"] and not kinds.get("set-clock"):
            self.fail("the clock buttons sent nothing")
        if self.final:
            print(f"soak: resident memory peak {self.final[0]} kB (VmHWM), final {self.final[1]} kB (VmRSS)")
        print(f"soak: passes over {SLOW_PASS_S:.2f} s (three time-outs) with the port free: {len(slow)}")
        for at, took in slow[:20]:
            print(f"soak:   at {at:.1f} s: {took:.2f} s")
        if per_minute < 10:
            self.fail("the services thread hardly polled")
        # Polling goes on after the last transfer and the last port dialog.
        last_busy = max((e for _, e in self.busy), default=self.started)
        if not any(t > last_busy + 1 for t in polls) and time.monotonic() > last_busy + 5:
            self.fail("polling did not resume after the last transfer or port dialog")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("ostrel")
    p.add_argument("sim")
    p.add_argument("out")
    p.add_argument("seconds", type=float, nargs="?", default=60)
    p.add_argument("--transfer-every", type=float, default=180)
    p.add_argument("--shots", action="store_true")
    a = p.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if run("which", tool).returncode != 0:
            print(f"soak: {tool} is missing", file=sys.stderr)
            return 77
    s = Soak(a)
    try:
        s.start()
        s.tour()
        if not s.alive():
            s.fail(f"ostrel died ({s.ostrel.returncode})")
            s.final = None
        else:
            s.close()
    finally:
        s.stop()
    s.report()
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main())
