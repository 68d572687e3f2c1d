# What every test of the Python module shares: the tree, the kdx command, and how to run it.
import os
import pathlib
import subprocess

import pytest

# PDFs made in different seconds differ in their date unless it is pinned, for the module and
# the kdx runs alike.
os.environ["SOURCE_DATE_EPOCH"] = "1800000000"

SOURCE = pathlib.Path(os.environ["KDX_SOURCE_DIR"])
COMMAND = os.environ["KDX_COMMAND"]
EXAMPLES = SOURCE / "examples"
# Every chart and data file of the examples, each drawn as it is.
EXAMPLE_INPUTS = sorted(EXAMPLES.glob("*.json")) + sorted(EXAMPLES.glob("*.csv"))


def kdx(*args, check=True):
    """Runs the kdx command; its completed process."""
    run = subprocess.run([COMMAND, *map(str, args)], capture_output=True, text=True)
    if check and run.returncode != 0:
        raise AssertionError(f"kdx {' '.join(map(str, args))} failed: {run.stderr}")
    return run


def rendered(tmp_path, input, extension, options):
    """The bytes kdx render writes for `input` with `options` as --name value flags."""
    out = tmp_path / f"out{extension}"
    flags = [f for name, value in options.items() for f in (f"--{name}", value)]
    kdx("render", input, out, *flags, "-q")
    return out.read_bytes()


@pytest.fixture(params=EXAMPLE_INPUTS, ids=lambda p: p.name)
def example(request):
    return request.param
