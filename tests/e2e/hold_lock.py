#!/usr/bin/env python3
"""Holds a byte lock as another program of the suite would.

usage: hold_lock.py FILE OFFSET SECONDS READY_FILE

Takes a classic POSIX write lock on one byte at OFFSET of FILE, writes
READY_FILE once it holds it, keeps it SECONDS (or until killed), then ends.
"""
import fcntl
import os
import sys
import time

path, offset, seconds, ready = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
fd = os.open(path, os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, offset)
open(ready, "w").close()
time.sleep(seconds)
