#!/usr/bin/env python3
"""End-to-end journeys through the real planner window, driven by real input on a private X
server. Each journey is its own test:

    journeys.py --app build/apps/balkwerk/balkwerk --cli build/apps/balkwerk-cli/balkwerk-cli JOURNEY
    journeys.py --list       the journeys, one name a line (the build asks for them)

Results are read from files, the screen and the accessibility tree only. The journeys live by
area in journeys_*.py; what they share is in journey_kit.py.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, Planner  # noqa: E402
from journey_kit import JOURNEYS  # noqa: E402
import journeys_contract  # noqa: E402,F401
import journeys_editing  # noqa: E402,F401
import journeys_files  # noqa: E402,F401
import journeys_forecast  # noqa: E402,F401
import journeys_paper  # noqa: E402,F401
import journeys_window  # noqa: E402,F401


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true", help="print the journeys' names and end")
    parser.add_argument("--app")
    parser.add_argument("--cli")
    parser.add_argument("--held-read", default=None,
                        help="the library that holds the reads of one file (LD_PRELOAD)")
    parser.add_argument("--artifacts", default=None, help="folder for a screenshot on failure")
    parser.add_argument("journey", nargs="?", choices=sorted(JOURNEYS))
    args = parser.parse_args()
    if args.list:
        print("\n".join(JOURNEYS))
        return 0
    if not (args.app and args.cli and args.journey):
        parser.error("--app, --cli and a journey are needed")
    scale = 2 if args.journey.endswith("_at_2x") else 1
    d = Desktop(1440 * scale, 900 * scale).start()
    if scale != 1:
        d.env["QT_SCALE_FACTOR"] = str(scale)
    p = Planner(d, os.path.abspath(args.app))
    began = time.monotonic()
    try:
        JOURNEYS[args.journey](d, p, args)
    except Exception as error:
        print(f"FAIL {args.journey}: {error}")
        if args.artifacts:
            os.makedirs(args.artifacts, exist_ok=True)
            shot = os.path.join(args.artifacts, args.journey + ".png")
            try:
                d.grab().save_png(shot)
                print(f"screen: {shot}")
            except Exception as e:
                print(f"no screenshot: {e}")
        try:
            with open(p.log, encoding="utf-8", errors="replace") as f:
                print("planner log:\n" + f.read()[-4000:])
        except OSError:
            pass
        d.stop()
        return 1
    d.stop()
    print(f"PASS {args.journey} ({time.monotonic() - began:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
