#!/usr/bin/env python3
"""The real ostrel under Xvfb, its port a pseudo-terminal of gkt4100-sim named
by a fixed link, as a USB adapter: the simulator is killed (the adapter
pulled out) and started again on the same link (plugged in again). The
window must stop polling, then poll the new simulator without a restart or a
dialog. Screenshots of the status bar: OUT/unplugged.png, OUT/replugged.png.

    ostrel_unplug_e2e.py OSTREL SIM OUT
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrel_soak import Soak, run, wait_for  # noqa: E402


def identifies(log):
    try:
        return sum(1 for line in open(log, errors="replace") if " identify" in line)
    except OSError:
        return 0


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2

    class A:
        ostrel, sim, out = sys.argv[1:4]
        shots = True
        seconds = 0
        transfer_every = 0

    for tool in ("Xvfb", "xdotool", "import"):
        if run("which", tool).returncode != 0:
            print(f"unplug: {tool} is missing", file=sys.stderr)
            return 77
    s = Soak(A)
    try:
        s.start()
        first = s.log
        if not wait_for(lambda: identifies(first) >= 3, 15):
            s.fail("the window did not poll the simulator")
        # Pulled out: the other end of the line closes.
        s.sim.send_signal(signal.SIGTERM)
        s.sim.wait(5)
        time.sleep(3)
        s.shot("unplugged")
        if not s.alive():
            s.fail("ostrel died when the port went away")
        # Plugged in again under the same name (a new pseudo-terminal).
        s.start_sim(f"{s.out}/sim2.log")
        if not wait_for(lambda: identifies(s.log) >= 3, 15):
            s.fail("polling did not resume on the port that came back")
        time.sleep(1)
        s.shot("replugged")
        if s.alive():
            s.close()
        else:
            s.fail("ostrel died")
    finally:
        s.stop()
    print(f"unplug: polls before {identifies(first)}, after the new start {identifies(s.log)}")
    if not s.failures:
        print(f"OK: screenshots {s.out}/unplugged.png {s.out}/replugged.png")
    return 1 if s.failures else 0


if __name__ == "__main__":
    sys.exit(main())
