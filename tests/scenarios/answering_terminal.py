#!/usr/bin/env python3
"""A terminal that answers as told: runs a program on a pseudo-terminal of 80x25 cells of
10x20 pixels, answers the host's questions once it has asked them all (the primary device
attributes, DA1, come last), lets it run, types Space, and writes out everything the
program sent.
    answering_terminal.py ANSWER OUT PROGRAM ARGS...
ANSWER: kitty (the kitty graphics query answered OK, then DA1 without sixels), sixel (DA1
with attribute 4), none (DA1 without). Exits with the program's status."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

ANSWERS = {
    'kitty': b'\x1b_Gi=31;OK\x1b\\\x1b[?62;22c',
    'sixel': b'\x1b[?63;1;4;22c',
    'none': b'\x1b[?62;22c',
}

answer, out_path, program = sys.argv[1], sys.argv[2], sys.argv[3:]
env = {k: v for k, v in os.environ.items()
       if k not in ('TMUX', 'COLORTERM', 'TERM_PROGRAM', 'KITTY_WINDOW_ID')}
env['TERM'] = 'xterm'
pid, fd = pty.fork()
if pid == 0:
    os.execvpe(program[0], program, env)
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 800, 500))
sent, answered, typed = b'', False, False
start = time.time()
while True:
    ready, _, _ = select.select([fd], [], [], 0.05)
    if ready:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        sent += chunk
    if not answered and b'\x1b[c' in sent:
        os.write(fd, ANSWERS[answer])
        answered = True
    if not typed and time.time() - start > 2.5:
        os.write(fd, b' ')
        typed = True
    if time.time() - start > 10:
        os.kill(pid, 15)
        break
_, status = os.waitpid(pid, 0)
open(out_path, 'wb').write(sent)
sys.exit(os.waitstatus_to_exitcode(status))
