"""A demo shop per test, written by the dbftool of this build."""
import os
import subprocess

import pytest

BIN = os.environ.get("POS_BIN", "")


def dbftool(*args, check=True, **kw):
    """Runs this build's dbftool; returns the CompletedProcess (text)."""
    r = subprocess.run([os.path.join(BIN, "dbftool"), *args], capture_output=True, text=True, **kw)
    if check and r.returncode != 0:
        raise AssertionError(f"dbftool {' '.join(args)}: status {r.returncode}: {r.stderr}")
    return r


@pytest.fixture
def shop(tmp_path):
    folder = tmp_path / "shop"
    dbftool("demo", str(folder), "--items", "200")
    return folder


def assert_sound(folder):
    r = dbftool("doctor", str(folder), check=False)
    assert r.returncode == 0, r.stdout + r.stderr
