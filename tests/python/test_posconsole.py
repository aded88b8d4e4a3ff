"""The posconsole module and `dbftool update`: tables read and changed from
Python under the suite's locks, the same records as dbfread reads, the
spreadsheet round trip with its refusals, an update of 10,000 prices beside
a workstation holding records and the category job, and the README's
example as written."""
import csv
import datetime
import decimal
import os
import re
import subprocess
import sys
import time

import pytest

import posconsole
from conftest import BIN, assert_sound, dbftool

HERE = os.path.dirname(os.path.abspath(__file__))


def dump_rows(folder):
    return list(csv.DictReader(dbftool("dump", str(folder / "MASTPOS"), "--csv").stdout.splitlines()))


def write_csv(path, rows):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=list(rows[0]))
        w.writeheader()
        w.writerows(rows)


def wait_for(path, proc, seconds=60):
    deadline = time.monotonic() + seconds
    while not path.exists():
        assert proc.poll() is None, "the workstation ended"
        assert time.monotonic() < deadline, f"no {path.name} within {seconds} s"
        time.sleep(0.02)


def test_the_same_records_as_dbfread(shop):
    dbfread = pytest.importorskip("dbfread")
    items = posconsole.open_shop(str(shop)).table("mastpos")
    theirs = list(dbfread.DBF(str(shop / "MASTPOS.dbf"), encoding="cp437", char_decode_errors="strict"))
    ours = [r for r in items if not r.deleted]
    assert len(items) == len(ours) == len(theirs) == 200
    for mine, other in zip(ours, theirs):
        assert mine.as_dict() == dict(other), f"record {mine.recno}"
        assert {type(v) for v in mine.values()} <= {str, int, float, datetime.date, bool, type(None)}
    raw = posconsole.open_shop(str(shop), raw=True, exact=True).table("MASTPOS").get(1)
    assert raw["M_NAMA"] == theirs[0]["M_NAMA"].encode("cp437")
    assert raw["M_HJUAL"] == decimal.Decimal(dump_rows(shop)[0]["M_HJUAL"].strip())
    with pytest.raises(posconsole.Error, match="NOSUCH"):
        posconsole.open_shop(str(shop / "NOSUCH"))
    with pytest.raises(posconsole.Error, match="NOSUCH"):
        posconsole.open_shop(str(shop)).table("NOSUCH")


def test_seek_lock_update_append(shop):
    shop_ = posconsole.open_shop(str(shop))
    items = shop_.table("MASTPOS")
    first = dump_rows(shop)[9]
    rec = items.seek(first["M_SKU"][:6], order="MASTPOS1")
    assert rec is not None and rec["M_SKU"].startswith(first["M_SKU"][:6])
    assert items.seek("ZZZZ", order="MASTPOS1") is None
    with items.lock(rec.recno, timeout=10):
        changed = items.update(rec.recno, M_SELL=12500, M_NAMA="AAA NAMA BARU Ü")   # M_NAMA: MASTPOS2's key
    assert changed["M_SELL"][1] == 12500
    assert items.get(rec.recno)["M_NAMA"] == "AAA NAMA BARU Ü"
    assert items.seek("AAA NAMA", order="MASTPOS2").recno == rec.recno
    stock = items.get(3)["M_STOK"]
    assert items.update(3, M_STOK=stock + 1) == {"M_STOK": (stock, stock + 1)}
    assert items.update(3, M_STOK=stock + 1) == {}             # nothing differs, nothing changed
    new = items.append(M_SKU="9001", M_KODE="9001", M_NAMA="BARU", M_HJUAL=2500)
    assert new == 201 and len(items) == 201 and items.seek("9001", order="MASTPOS1").recno == 201
    for wrong, error in [({"M_HJUAL": "mahal"}, TypeError), ({"NOSUCH": 1}, KeyError), ({"M_NAMA": "€"}, ValueError)]:
        with pytest.raises(error):
            items.update(5, **wrong)
    with items.lock(6):
        with pytest.raises(ValueError):
            items.lock(7)                                      # one record lock a table at a time
    other = shop_.table("MASTPOS")                             # another open file: another holder
    with other.lock(8):
        with pytest.raises(posconsole.LockTimeout):
            items.lock(8, timeout=0.3)
        with pytest.raises(posconsole.LockTimeout):
            items.update(8, M_STOK=1, timeout=0)
    assert items.update(8, M_STOK=1, timeout=0) is not None    # free once let go
    other.close()
    items.close()
    assert_sound(shop)


REFUSALS = [  # (the row's change, what the refusal says)
    (lambda r: r.update(M_HJUAL="1.500,00"), 'M_HJUAL: "1.500,00" is not a number'),
    (lambda r: r.update(M_HJUAL="123456789012345"), 'M_HJUAL: "123456789012345" is too wide for the field'),
    (lambda r: r.update(M_GROUP="ABCDE"), 'M_GROUP: "ABCDE" is too wide for the field'),
    (lambda r: r.update(M_TGL="31/12/2024"), 'M_TGL: "31/12/2024" is not a date'),
    (lambda r: r.update(M_SKU="NOSUCH"), "key not found"),
    (lambda r: r.update(M_SKU="DUPLIKAT"), "key not unique: records"),
]


def test_the_spreadsheet_round_trip_and_its_refusals(shop, tmp_path):
    items = posconsole.open_shop(str(shop)).table("MASTPOS")
    for recno in (199, 200):                                  # two records with one code
        items.update(recno, M_SKU="DUPLIKAT")
    items.close()
    before = dump_rows(shop)
    rows = [dict(r) for r in before]
    for r in rows:
        r["M_KODE"] = str(int(r["M_KODE"]))                    # a spreadsheet drops the leading zeros
        r["M_HJUAL"] = f"{float(r['M_HJUAL']):.0f}"           # and the padding
    rows[0]["M_HJUAL"], rows[1]["M_HJUAL"] = "1500", "2750.5"
    for i, (change, _) in enumerate(REFUSALS):
        change(rows[10 + i])
    rows = rows[:198]                                          # the two with one code left out
    sheet = tmp_path / "prices.csv"
    write_csv(sheet, rows)
    args = ["update", str(shop / "MASTPOS"), "--from", str(sheet), "--key", "M_SKU", "--set",
            "M_HJUAL,M_GROUP,M_TGL"]
    dry = dbftool(*args, "--dry-run", check=False)
    assert dry.stdout.splitlines()[-1] == (
        f"198 rows: 2 changed, {198 - 2 - len(REFUSALS)} unchanged, 0 appended, {len(REFUSALS)} refused"
        " (dry run: nothing written)")
    assert dump_rows(shop) == before
    done = dbftool(*args, check=False)
    assert done.returncode == 1, done.stderr
    refused = [line for line in done.stdout.splitlines() if line.startswith("refused")]
    assert len(refused) == len(REFUSALS)
    for line, (_, said) in zip(refused, REFUSALS):
        assert said in line
    after = dump_rows(shop)
    # Only the edited fields of the applied rows changed.
    edited = {(0, "M_HJUAL"), (1, "M_HJUAL")}
    for i, (b, a) in enumerate(zip(before, after)):
        for name in b:
            if (i, name) not in edited:
                assert a[name] == b[name], f"record {i + 1} {name}"
    assert float(after[0]["M_HJUAL"]) == 1500 and float(after[1]["M_HJUAL"]) == 2750.5
    again = dbftool(*args, check=False)
    assert again.stdout.splitlines()[-1].startswith(f"198 rows: 0 changed, {198 - len(REFUSALS)} unchanged")
    assert_sound(shop)


def test_ten_thousand_prices_beside_a_workstation_and_the_category_job(tmp_path):
    shop = tmp_path / "shop"
    dbftool("demo", str(shop), "--items", "10000")
    rows = dump_rows(shop)
    for r in rows:
        r["M_HJUAL"] = f"{float(r['M_HJUAL']) + 100:.2f}"
    sheet = tmp_path / "prices.csv"
    write_csv(sheet, rows)
    ready, go = tmp_path / "ready", tmp_path / "go"
    held = 5000
    other = subprocess.Popen([sys.executable, os.path.join(HERE, "workstation.py"), str(shop), str(held), str(ready),
                              str(go), "M_STOK=3", "M_NAMA=AAA DIUBAH KASIR"])
    try:
        wait_for(ready, other)
        job = subprocess.Popen([os.path.join(BIN, "kategori"), "--unattended"], cwd=shop, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        update = subprocess.Popen([os.path.join(BIN, "dbftool"), "update", str(shop / "MASTPOS"), "--from",
                                   str(sheet), "--key", "M_SKU", "--set", "M_HJUAL"],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The update goes in record order: once the record before the held one
        # has its new price, it waits for the held one.
        deadline = time.monotonic() + 300
        while update.poll() is None and time.monotonic() < deadline:
            with posconsole.open_shop(str(shop)).table("MASTPOS") as items:
                if items.get(held - 1)["M_HJUAL"] == pytest.approx(float(rows[held - 2]["M_HJUAL"])):
                    break
            time.sleep(0.1)
        assert update.poll() is None, "the update did not wait for the held record"
        go.touch()
        out, err = update.communicate(timeout=300)
        job_out, job_err = job.communicate(timeout=300)
        assert other.wait(timeout=60) == 0
    finally:
        go.touch()
        other.wait(timeout=60)
    assert update.returncode == 0, err
    assert out.splitlines()[-1] == "10000 rows: 10000 changed, 0 unchanged, 0 appended, 0 refused"
    assert job.returncode == 0, job_err
    after = dump_rows(shop)
    assert [a["M_HJUAL"].strip() for a in after] == [r["M_HJUAL"] for r in rows]   # every row applied
    assert after[held - 1]["M_STOK"].strip() == "3"            # the workstation's changes kept
    assert after[held - 1]["M_NAMA"].startswith("AAA DIUBAH KASIR")
    assert_sound(shop)


def readme_example():
    """The Python block of the README's section on spreadsheets."""
    text = open(os.environ["POS_README"], encoding="utf-8").read()
    section = text.split("## Changing prices from a spreadsheet", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```python\n(.*?)```", section, re.S)
    assert len(blocks) == 1, "one Python example in the section"
    return blocks[0]


def test_the_readme_example_runs_as_written(shop, tmp_path):
    code = readme_example()
    assert len([line for line in code.splitlines() if line.strip()]) <= 10
    before = {r["RECNO"]: (r["M_GROUP"], float(r["M_HJUAL"])) for r in dump_rows(shop)}
    script = tmp_path / "example.py"
    script.write_text(code.replace("/tmp/shop", str(shop)), encoding="utf-8")
    r = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    after = {r["RECNO"]: float(r["M_HJUAL"]) for r in dump_rows(shop)}
    raised = [n for n in before if after[n] != before[n][1]]
    assert raised and all(before[n][0] == "MN01" for n in raised)
    assert_sound(shop)
