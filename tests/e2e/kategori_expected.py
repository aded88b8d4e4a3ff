#!/usr/bin/env python3
"""Checks a shop after a kategori run, apart from the program's own code.

usage: kategori_expected.py RULES_CPP BEFORE_DIR AFTER_DIR DUMP_DIR

RULES_CPP is the source file that lists the rules; BEFORE_DIR and AFTER_DIR
hold MASTPOS.dbf before and after the run; DUMP_DIR holds `dbftool dump`
output of MASTPOS, GROUP and PETAKOD after the run (mastpos.tsv, group.tsv,
petakod.tsv). Every item must hold the code worked out here by a plain loop
over the rules, and MASTPOS.dbf must differ from before only in M_VEND and
in the header's update date.
"""
import re
import sys


def read_rules(path):
    src = open(path, encoding="utf-8").read()
    groups_block = re.search(r"kGroupPrefixes = \{(.*?)\};", src, re.S).group(1)
    groups = re.findall(r'"([^"]*)"', groups_block)
    rules = []
    for m in re.finditer(r'\bname\((\d+), "([^"]*)"(?:, (\d+))?, "(\d+)"\)', src):
        num, prefix, length, code = m.groups()
        rules.append((int(num), "name", 1, prefix, int(length) if length else len(prefix), code))
    for m in re.finditer(r'\bbarcode\((\d+), (\d+), "([^"]*)", "(\d+)"\)', src):
        num, start, prefix, code = m.groups()
        rules.append((int(num), "barcode", int(start), prefix, len(prefix), code))
    rules.sort()
    return groups, rules


def read_dump(path):
    lines = open(path, encoding="latin-1").read().split("\n")
    names = lines[0].split("\t")
    rows = []
    for line in lines[1:]:
        if line:
            rows.append(dict(zip(names, line.split("\t"))))
    return rows


def seek(rows, field, value):
    """First entry in (key, record) order whose key begins with value cut to the key width."""
    best = None
    for row in rows:
        key = row[field]
        want = value[: len(key)]
        if key.startswith(want) and (best is None or (key, int(row["RECNO"])) < best[0]):
            best = ((key, int(row["RECNO"])), row)
    return best[1] if best else None


def expected(item, groups, rules, group_rows, petakod_rows, width):
    code = "9999"
    g = seek(group_rows, "G_KODE", item["M_GROUP"])
    if g and any(g["G_NAMA"].startswith(p) for p in groups):
        code = "9006"
    a = seek(petakod_rows, "BARCODE", item["M_URT"])
    if a:
        code = a["KODE"]
    for _, field, start, prefix, length, rule_code in rules:
        text = item["M_NAMA"] if field == "name" else item["M_URT"]
        if len(text) >= start - 1 + length and text[start - 1:].startswith(prefix):
            code = rule_code
    return (code + " " * width)[:width]


def dbf_layout(data):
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


def main():
    rules_cpp, before_dir, after_dir, dumps = sys.argv[1:5]
    groups, rules = read_rules(rules_cpp)
    if len(rules) != 182 or len(groups) != 37:
        sys.exit(f"read {len(rules)} rules and {len(groups)} group prefixes from {rules_cpp}")
    items = read_dump(f"{dumps}/mastpos.tsv")
    group_rows = read_dump(f"{dumps}/group.tsv")
    petakod_rows = read_dump(f"{dumps}/petakod.tsv")
    before = open(f"{before_dir}/MASTPOS.dbf", "rb").read()
    after = open(f"{after_dir}/MASTPOS.dbf", "rb").read()
    header_len, rec_len, count, fields = dbf_layout(after)
    vend_at, width = fields["M_VEND"]

    faults = []
    for item in items:
        want = expected(item, groups, rules, group_rows, petakod_rows, width)
        if item["M_VEND"] != want:
            faults.append(f"record {item['RECNO']} {item['M_NAMA'].rstrip()}: {item['M_VEND']!r}, expected {want!r}")
    if len(items) != count:
        faults.append(f"{len(items)} items dumped, {count} in the header")
    if len(before) != len(after):
        faults.append(f"MASTPOS.dbf was {len(before)} bytes, now {len(after)}")
    elif before[0] != after[0] or before[4:header_len] != after[4:header_len]:
        faults.append("MASTPOS.dbf header changed beyond the update date")
    else:
        for i in range(count):
            at = header_len + i * rec_len
            a, b = bytearray(before[at:at + rec_len]), bytearray(after[at:at + rec_len])
            a[vend_at:vend_at + width] = b[vend_at:vend_at + width]
            if a != b:
                faults.append(f"record {i + 1}: bytes other than M_VEND changed")
        if before[header_len + count * rec_len:] != after[header_len + count * rec_len:]:
            faults.append("bytes after the last record changed")
    changed = sum(1 for i in range(count)
                  if before[header_len + i * rec_len + vend_at:][:width]
                  != after[header_len + i * rec_len + vend_at:][:width])
    for f in faults[:20]:
        print(f)
    if faults:
        sys.exit(f"{len(faults)} faults")
    print(f"{count} items hold their expected codes, {changed} changed; no other byte changed")


main()
