#!/usr/bin/env python3
"""Every record of a demo shop's MASTPOS read by the posconsole module beside
dbfread, on the same file in one run.

usage: PYTHONPATH=build/python /usr/bin/python3 bench/python/read_bench.py \
           [--items 1000000] [--runs 3] [--dbftool build/bin/dbftool]

Prints, for each reader, the median seconds of the runs, records per second
and the peak memory of the process so far; both readers give the same
records, deleted ones aside (checked on the first 1,000).
"""
import argparse
import os
import resource
import shutil
import subprocess
import tempfile
import time

import dbfread
import posconsole


def median(v):
    v = sorted(v)
    return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--items", type=int, default=1_000_000)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--dbftool", default=os.path.join(os.path.dirname(__file__), "../../build/bin/dbftool"))
    a = p.parse_args()
    folder = tempfile.mkdtemp(prefix="posreadbench")
    try:
        subprocess.run([a.dbftool, "demo", folder, "--items", str(a.items)], check=True, stdout=subprocess.DEVNULL)
        path = os.path.join(folder, "MASTPOS.dbf")

        def ours():
            items = posconsole.open_shop(folder).table("MASTPOS")
            n = sum(1 for r in items if not r.deleted)  # dbfread leaves deleted ones out
            items.close()
            return n

        def theirs():
            return sum(1 for _ in dbfread.DBF(path, encoding="cp437"))

        items = posconsole.open_shop(folder).table("MASTPOS")
        live = (r for r in items if not r.deleted)
        for mine, other, _ in zip(live, dbfread.DBF(path, encoding="cp437"), range(1000)):
            assert mine.as_dict() == dict(other), f"record {mine.recno} differs"
        items.close()
        print(f"MASTPOS of {a.items} records ({os.path.getsize(path) / 1e6:.0f} MB), median of {a.runs} run(s)")
        print(f"{'reader':<28} {'s':>8} {'records/s':>11} {'peak MB':>8}")
        counts = set()
        for name, read in [("posconsole (Table iteration)", ours), ("dbfread (DBF iteration)", theirs)]:
            seconds = []
            for _ in range(a.runs):
                t0 = time.perf_counter()
                n = read()
                seconds.append(time.perf_counter() - t0)
                counts.add(n)
                assert len(counts) == 1, f"{name} read {n} records, the other {counts - {n}}"
            s = median(seconds)
            peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
            print(f"{name:<28} {s:8.2f} {a.items / s:11.0f} {peak:8.0f}", flush=True)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
