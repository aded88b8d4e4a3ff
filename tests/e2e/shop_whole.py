#!/usr/bin/env python3
"""Checks that a shop is whole after a kategori run that was ended early.

usage: shop_whole.py RULES_CPP BEFORE_DIR AFTER_DIR

Every record of MASTPOS.dbf must be old or new: it differs from before only
in M_VEND, and a changed M_VEND holds a code the job writes (the default,
the group code, a code of PETAKOD or of a rule); the header differs at most
in the update date; no byte after the records changed. Prints how many
items changed.
"""
import re
import sys


def layout(data):
    header_len = data[8] | data[9] << 8
    rec_len = data[10] | data[11] << 8
    count = int.from_bytes(data[4:8], "little")
    offset, fields = 1, {}
    for at in range(32, header_len - 1, 32):
        if data[at] == 0x0D:
            break
        name = data[at:at + 11].split(b"\0")[0].decode()
        fields[name] = (offset, data[at + 16])
        offset += data[at + 16]
    return header_len, rec_len, count, fields


def column(path, field):
    data = open(path, "rb").read()
    header_len, rec_len, count, fields = layout(data)
    at, width = fields[field]
    return {data[header_len + i * rec_len + at:][:width] for i in range(count)}


def main():
    rules_cpp, before_dir, after_dir = sys.argv[1:4]
    src = open(rules_cpp, encoding="utf-8").read()
    codes = {c.encode() for c in re.findall(r'"(\d{4})"\)', src)} | {b"9999", b"9006"}
    codes |= column(f"{after_dir}/PETAKOD.dbf", "KODE")
    before = open(f"{before_dir}/MASTPOS.dbf", "rb").read()
    after = open(f"{after_dir}/MASTPOS.dbf", "rb").read()
    header_len, rec_len, count, fields = layout(after)
    at, width = fields["M_VEND"]
    # As a character field stores them: cut or padded with blanks.
    codes = {c[:width].ljust(width) for c in codes}
    faults = []
    if len(before) != len(after):
        faults.append(f"MASTPOS.dbf was {len(before)} bytes, now {len(after)}")
    elif before[0] != after[0] or before[4:header_len] != after[4:header_len]:
        faults.append("header changed beyond the update date")
    elif before[header_len + count * rec_len:] != after[header_len + count * rec_len:]:
        faults.append("bytes after the last record changed")
    changed = 0
    if not faults:
        for i in range(count):
            s = header_len + i * rec_len
            a, b = before[s:s + rec_len], after[s:s + rec_len]
            if a == b:
                continue
            if a[:at] != b[:at] or a[at + width:] != b[at + width:]:
                faults.append(f"record {i + 1}: bytes other than M_VEND changed")
            elif b[at:at + width] not in codes:
                faults.append(f"record {i + 1}: M_VEND {b[at:at + width]!r} is no code of the job")
            else:
                changed += 1
    for f in faults[:20]:
        print(f)
    if faults:
        sys.exit(f"{len(faults)} faults")
    print(f"{changed} of {count} items changed, every record whole")


main()
