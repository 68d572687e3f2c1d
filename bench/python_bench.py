#!/usr/bin/python3
"""Time and memory of a chart drawn from Python: kdx beside matplotlib, the same data drawn as
the same kind of chart (boxes from low to high with depth, value labels, a 10-entry legend, a
title, a subtitle and axis titles) into a 564 x 488 PNG in memory.

usage: bench/python_bench.py PACKAGE_DIR [RUNS]

PACKAGE_DIR is the folder that holds the package kdx (the build keeps it in
bin/pythonX.Y/dist-packages). Each figure is measured in a process of its own: the import, the
first chart, the median of RUNS more in the same process, the peak resident size, and the median
of RUNS whole processes that import, draw one chart and write it.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent

# One chart drawn by each library: `setup` once per process, `draw` returns the PNG's bytes.
KDX = """
import kdx
def setup(data, chart):
    return kdx.Chart.load(chart)
def draw(chart):
    return chart.to_png()
"""

KDX_FRAME = """
import kdx
import pandas
def setup(data, chart):
    return pandas.read_csv(data)
def draw(frame):
    return kdx.Chart.from_frame(frame).to_png()
"""

MATPLOTLIB = """
import csv
import io
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
from matplotlib.patches import Patch
def setup(data, chart):
    with open(data, newline="") as f:
        return list(csv.DictReader(f))
def draw(rows):
    n = len(rows)
    colours = plt.cm.tab10.colors
    fig = plt.figure(figsize=(5.64, 4.88), dpi=100)
    ax = fig.add_subplot(projection="3d")
    for r in rows:
        p, lo, hi, depth, s = float(r["pos"]), float(r["low"]), float(r["high"]), float(r["depth"]), int(r["series"])
        ax.bar3d(p - 0.3, 0, lo, 0.6, depth * n / 60, hi - lo, color=colours[s], edgecolor="black", linewidth=0.3)
        ax.text(p, 0, lo, f"{lo:.1f}", fontsize=5, ha="center", va="top")
        ax.text(p, 0, hi, f"{hi:.1f}", fontsize=5, ha="center", va="bottom")
    ax.legend(handles=[Patch(color=colours[s], label=f"Series {s}") for s in range(10)],
              loc="center left", bbox_to_anchor=(1.0, 0.5), fontsize=6)
    fig.suptitle(f"High-low bars ({n})")
    ax.set_title("low..high boxes, value labels, 10 series", fontsize=7)
    ax.set_xlabel("Position")
    ax.set_zlabel("Value")
    ax.set_zlim(0, 100)
    # Shallow depth, as the bars of a high-low chart are.
    ax.set_box_aspect((4, 1, 2))
    ax.view_init(20, -65)
    out = io.BytesIO()
    fig.savefig(out, format="png")
    plt.close(fig)
    return out.getvalue()
"""

# In one process: the import, the first chart, then RUNS more; the peak resident size at the end.
IN_PROCESS = """
import json, resource, statistics, sys, time
start = time.perf_counter()
exec(compile(sys.argv[1], "library", "exec"))
imported = time.perf_counter()
state = setup(sys.argv[2], sys.argv[3])
png = draw(state)
first = time.perf_counter()
times = []
for _ in range(int(sys.argv[4])):
    t = time.perf_counter()
    draw(state)
    times.append(time.perf_counter() - t)
if len(sys.argv) > 5:
    open(sys.argv[5], "wb").write(png)
print(json.dumps({"import": imported - start, "first": first - imported, "median": statistics.median(times),
                  "rss": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024}))
"""

ONCE = """
import sys
exec(compile(sys.argv[1], "library", "exec"))
open(sys.argv[4], "wb").write(draw(setup(sys.argv[2], sys.argv[3])))
"""


def main():
    package, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 21
    env = {**os.environ, "PYTHONPATH": package, "MPLCONFIGDIR": os.environ.get("MPLCONFIGDIR", "/tmp/kdx-bench-mpl")}
    out = pathlib.Path(os.environ.get("KDX_BENCH_OUT", "/tmp"))
    rows = []
    for bars in (20, 200):
        data, chart = HERE / f"bars{bars}.csv", HERE / f"kdx_bars{bars}.json"
        for name, tag, code in (("kdx, chart file", "kdx", KDX), ("kdx, from_frame", "kdx-frame", KDX_FRAME),
                                ("matplotlib", "matplotlib", MATPLOTLIB)):
            picture = out / f"bench-{tag}-{bars}.png"
            run = subprocess.run([sys.executable, "-c", IN_PROCESS, code, data, chart, str(runs), str(picture)],
                                 env=env, capture_output=True, text=True, check=True)
            figures = json.loads(run.stdout)
            whole = []
            for _ in range(runs):
                t = time.perf_counter()
                subprocess.run([sys.executable, "-c", ONCE, code, data, chart, str(out / "bench-once.png")],
                               env=env, check=True)
                whole.append(time.perf_counter() - t)
            rows.append((bars, name, figures, statistics.median(whole)))
    print("| bars | library | import | first chart | each further chart | whole process | peak resident |")
    print("|---|---|---|---|---|---|---|")
    for bars, name, f, whole in rows:
        print(f"| {bars} | {name} | {f['import'] * 1000:.0f} ms | {f['first'] * 1000:.1f} ms | "
              f"{f['median'] * 1000:.2f} ms | {whole * 1000:.0f} ms | {f['rss']:.1f} MiB |")


if __name__ == "__main__":
    main()
