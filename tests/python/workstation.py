#!/usr/bin/env python3
"""Another workstation of the shop, in a process of its own.

usage: workstation.py SHOP RECNO READY_FILE GO_FILE FIELD=VALUE...

Locks record RECNO of MASTPOS under the suite's record lock (posconsole),
writes the fields (numbers for N fields), writes READY_FILE, keeps the lock
until GO_FILE exists, then lets it go.
"""
import os
import sys
import time

import posconsole

shop, recno, ready, go = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
items = posconsole.open_shop(shop).table("MASTPOS")
kinds = {f.name: f.type for f in items.fields}
values = {}
for pair in sys.argv[5:]:
    name, value = pair.split("=", 1)
    values[name] = float(value) if kinds[name.upper()] == "N" else value
with items.lock(recno, timeout=10):
    items.update(recno, **values)
    open(ready, "w").close()
    deadline = time.monotonic() + 120
    while not os.path.exists(go) and time.monotonic() < deadline:
        time.sleep(0.02)
items.close()
