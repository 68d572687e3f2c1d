# The package as installed and as the Debian package carries it, imported from there by a process
# that sees nothing of the build: its own libraries from the install, the same pictures as the
# installed kdx draws.
import os
import pathlib
import subprocess
import sys

import pytest

from conftest import EXAMPLES, SOURCE

BUILD = pathlib.Path(os.environ["KDX_BUILD_DIR"])
PREFIX = BUILD / "test-install"
PYTHON_DIR = os.environ["KDX_PYTHON_INSTALL_DIR"]

CHILD = r"""
import sys
import kdx
chart = kdx.Chart.load(sys.argv[1])
chart.save(sys.argv[2] + ".png")
chart.save(sys.argv[2] + ".pdf")
print(kdx.__version__)
print(kdx.__file__)
with open("/proc/self/maps") as maps:
    print(*sorted({line.split()[-1] for line in maps if "kdx" in line or "win16" in line}), sep="\n")
"""


def import_from(root, python_dir, tmp_path):
    """What the child that imports kdx from `root` says: the package's file and the libraries it mapped."""
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH", "WIN16_PATH")}
    env["PYTHONPATH"] = str(root / python_dir)
    run = subprocess.run([sys.executable, "-c", CHILD, str(EXAMPLES / "twenty_bars.json"), str(tmp_path / "chart")],
                         env=env, cwd=tmp_path, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    version, package, *libraries = run.stdout.split()
    return version, pathlib.Path(package), [pathlib.Path(p) for p in libraries]


def check_installed(root, python_dir, kdx_command, tmp_path):
    version, package, libraries = import_from(root, python_dir, tmp_path)
    assert package == root / python_dir / "kdx" / "__init__.py"
    assert version == subprocess.run([kdx_command, "--version"], capture_output=True, text=True).stdout.split()[-1]
    names = {p.name.split(".")[0] for p in libraries}
    assert {"libkdx", "libwin16", "libwin16-vector"} <= names, libraries
    real_root = root.resolve()
    assert all(real_root in p.resolve().parents for p in libraries), libraries
    for ext in (".png", ".pdf"):
        want = tmp_path / f"want{ext}"
        subprocess.run([kdx_command, "render", EXAMPLES / "twenty_bars.json", want, "-q"], check=True,
                       env={**os.environ, "LD_LIBRARY_PATH": ""})
        assert (tmp_path / f"chart{ext}").read_bytes() == want.read_bytes()


def test_the_installed_package_runs_from_the_install(tmp_path):
    check_installed(PREFIX, PYTHON_DIR, PREFIX / "bin" / "kdx", tmp_path)


def test_the_debian_package_carries_the_module(tmp_path):
    if subprocess.run(["which", "dpkg-deb"], capture_output=True).returncode != 0:
        pytest.skip("dpkg-deb is missing: the Debian package cannot be unpacked")
    subprocess.run(["cpack", "-G", "DEB", "-B", tmp_path / "cpack"], cwd=BUILD, check=True, capture_output=True)
    deb, = (tmp_path / "cpack").glob("kdx_*.deb")
    root = tmp_path / "root"
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    recommends = subprocess.run(["dpkg-deb", "-f", deb, "Recommends"], capture_output=True, text=True).stdout
    assert f"python3 (>= {sys.version_info[0]}.{sys.version_info[1]})" in recommends
    check_installed(root / "usr", PYTHON_DIR, root / "usr" / "bin" / "kdx", tmp_path)
