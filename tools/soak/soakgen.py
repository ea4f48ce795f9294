#!/usr/bin/env python3
"""Writes a soak script for Kolbrin's browser: EVENTS random key, mouse and wait events from
a fixed SEED, so that the same seed always gives the same script.

    soakgen.py SEED EVENTS > soak.script

The keys are what a user might press anywhere (the list, the viewers, the prompts, the
saver), the keys that change files among them (Del then Y, Alt-D, Alt-B). Keys that quit the
browser are left out (Esc, Alt-X, a right or middle click, a click on the Quit label, Ctrl
and Ctrl-Break combinations), so the run lasts for every event: viewers are left with
Enter. The script ends with `quit`; two comment lines follow, the frame of that `quit`
("# frames: N") and the events that may change files ("# changes: deletes=N
descriptions=N bitmaps=N").
"""
import random
import sys

# Browser, viewer and prompt keys, with weights.
KEYS = [
    ("Down", 12), ("Up", 8), ("PgDn", 3), ("PgUp", 3), ("Home", 2), ("End", 2),
    ("Enter", 8), ("Space", 3), ("Right", 3), ("Left", 3), ("KpPlus", 1), ("KpMinus", 1),
    ("KpIns", 2), ("KpDel", 2), ("KpEnter", 1), ("F1", 1), ("Tab", 1), ("Backspace", 1),
    ("G", 1), ("H", 1), ("S", 1), ("R", 1), ("N", 2), ("Y", 1), ("Ins", 1),
    ("Del", 1), ("Kp5", 1), ("NumLock", 1), ("CapsLock", 1),
]
LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789"
# Alt-C (the shell) and the function keys are left to the runner's harmless stand-ins.
COMBOS = [("Alt+D", 1), ("Alt+B", 1), ("Alt+S", 1), ("Alt+H", 1), ("Alt+I", 1), ("Alt+F1", 1),
          ("Shift+Down", 1), ("Alt+G", 1)]
HELD = ["Down", "Up", "Right", "Left", "PgDn", "Alt", "LShift", "Ctrl"]
# The function bar: columns 65-77, rows 1-13; row 8 is Quit.
QUIT_ROW, BAR_LEFT, BAR_RIGHT = 8, 65, 77


def pick(rng, weighted):
    total = sum(w for _, w in weighted)
    n = rng.randrange(total)
    for item, w in weighted:
        if n < w:
            return item
        n -= w
    return weighted[-1][0]


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: soakgen.py SEED EVENTS")
    seed, events = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    out = sys.stdout
    # What may change files: a delete box (Del, or a click on the Delete label) answered
    # later by Y, Alt-D or a click on MkDesc, Alt-B.
    deletes = descriptions = bitmaps = 0
    frames = 0  # the script's clock: a tap, combo or click holds for 2 frames
    out.write(f"# soak script, seed {seed}, {events} events\n")
    for _ in range(events):
        kind = rng.randrange(100)
        if kind < 55:
            key = pick(rng, KEYS)
            out.write(f"tap {key}\n")
            frames += 2
            deletes += key == "Del"
        elif kind < 60:
            combo = pick(rng, COMBOS)
            out.write(f"combo {combo}\n")
            frames += 2
            descriptions += combo == "Alt+D"
            bitmaps += combo == "Alt+B"
        elif kind < 63:
            out.write(f"tap {rng.choice(LETTERS).upper()}\n")
            frames += 2
        elif kind < 66:
            key = rng.choice(HELD)
            hold = rng.randrange(1, 40)
            out.write(f"press {key}\nwait {hold}\nrelease {key}\n")
            frames += hold
        elif kind < 72:
            # Never onto the Quit label either: a click is taken where the mouse is let go.
            column, row = rng.randrange(80), rng.randrange(25)
            if BAR_LEFT <= column <= BAR_RIGHT and row == QUIT_ROW:
                row += 1
            out.write(f"mouse {column} {row}\n")
        elif kind < 78:
            column, row = rng.randrange(80), rng.randrange(25)
            on_bar = BAR_LEFT <= column <= BAR_RIGHT
            if on_bar and row == QUIT_ROW:
                row += 1
            out.write(f"click left {column} {row}\n")
            frames += 2
            deletes += on_bar and row in (4, 5)
            descriptions += on_bar and row == 11
        else:
            wait = rng.choice([1, 1, 2, 3, 5, 8, 13, 30, 70])
            out.write(f"wait {wait}\n")
            frames += wait
    out.write("wait 10\nquit\n")
    frames += 10
    out.write(f"# frames: {frames}\n")
    out.write(f"# changes: deletes={deletes} descriptions={descriptions} bitmaps={bitmaps}\n")


if __name__ == "__main__":
    main()
