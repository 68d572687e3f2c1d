#!/usr/bin/env bash
# The speed table: in-process figures from the Google Benchmark cases, whole-process figures of
# the kdx command (and of gnuplot on the same data when it is installed), medians on one core.
# usage: bench/run.sh BUILD_DIR [RESULTS.md]
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR [RESULTS.md]}
results=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
kdx=$build/bin/kdx
runs=${BENCH_RUNS:-21}
cpu=${BENCH_CPU:-2}
# The script pins itself once and every command it starts inherits the core, so no figure holds
# the start of a pinning tool; kdx and gnuplot are timed alike.
if command -v taskset >/dev/null; then taskset -pc "$cpu" $$ >/dev/null; fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Median wall time of a command in milliseconds.
median_ms() {
  local times=() start end
  for _ in $(seq "$runs"); do
    start=${EPOCHREALTIME/[.,]/}
    "$@" >/dev/null 2>&1
    end=${EPOCHREALTIME/[.,]/}
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {printf "%.1f", t[int((NR + 1) / 2)] / 1000}'
}

# Peak resident size in MiB, the median of a few runs.
peak_mib() {
  local sizes=()
  for _ in 1 2 3 4 5; do
    sizes+=($(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1))
  done
  printf '%s\n' "${sizes[@]}" | sort -n | awk '{s[NR] = $1} END {printf "%.1f", s[3] / 1024}'
}

"$build/bin/kdx_bench" --benchmark_filter='BM_(ShowKdx200Display|ShowKdx200Printer|EndPage200Printer|LocateMiss200|ShowKdx200Wide/[0-9]+|ReadChart200)$' \
  --benchmark_repetitions=7 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$tmp/bench.csv"
# The median row's real time, in the unit the case reports.
inproc() {
  awk -F, -v name="\"$1_median\"" '$1 == name {printf "%.3g %s", $3, $5}' "$tmp/bench.csv" | sed 's/ us$/ µs/'
}

render200=$(median_ms "$kdx" render "$here/kdx_bars200.json" "$tmp/200.png" 567)
render20=$(median_ms "$kdx" render "$here/kdx_bars20.json" "$tmp/20.png" 567)
defaults=$(median_ms "$kdx" defaults)
# Cost against pixels: the same chart four times the area.
wide2400=$(median_ms "$kdx" render "$here/kdx_bars200.json" "$tmp/w2400.png" --width 2400)
wide4800=$(median_ms "$kdx" render "$here/kdx_bars200.json" "$tmp/w4800.png" --width 4800)
pdf200=$(median_ms "$kdx" render "$here/kdx_bars200.json" "$tmp/200.pdf")
# A batch in one process, one worker: charts a second, into a folder on disk.
batch=100
mkdir -p "$tmp/batch" "$tmp/batch-out"
for i in $(seq "$batch"); do cp "$here/kdx_bars200.json" "$tmp/batch/chart$i.json"; done
batchms=$(median_ms "$kdx" render "$tmp"/batch/*.json -o "$tmp/batch-out" -j 1)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
perSecond=$(awk -v n="$batch" -v ms="$batchms" 'BEGIN {printf "%.0f", n * 1000 / ms}')
# kdx flushes each file to disk before it renames it into place; the same run into a folder kept
# in memory, where the flush costs nothing, tells that wait from kdx's own work.
flush=""
shm=$(mktemp -d -p /dev/shm 2>/dev/null || true)
if [ -n "$shm" ]; then
  inmemory=$(median_ms "$kdx" render "$here/kdx_bars20.json" "$shm/20.png" 567)
  rm -rf "$shm"
  flush=" (into a folder in memory, with no disk to flush to: $inmemory ms)"
fi
# What starting any process costs here at the moment: on a shared host it moves, and every
# whole-process figure moves with it.
floor=$(median_ms /bin/true)
rss=$(peak_mib "$kdx" render "$here/kdx_bars200.json" "$tmp/200.png" 567)
peer="gnuplot not installed"
peer200="gnuplot not installed"
if command -v gnuplot >/dev/null; then
  gp200=$(median_ms gnuplot -c "$here/gnuplot_bars.gp" "$here/bars200.csv" "$tmp/gp200.png")
  gp20=$(median_ms gnuplot -c "$here/gnuplot_bars.gp" "$here/bars20.csv" "$tmp/gp20.png")
  peer=$(awk -v g="$gp200" -v k="$render200" -v g2="$gp20" -v k2="$render20" \
    'BEGIN {printf "gnuplot %.1f ms (200 bars, %.1f x kdx), %.1f ms (20 bars, %.1f x kdx)", g, g / k, g2, g2 / k2}')
  peer200="$(ratio "$gp200" "$render200") x (gnuplot $gp200 ms)"
fi

machine="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc --all) CPUs, $(uname -sr)"
table=$(cat <<TABLE
Machine: $machine; load average $(cut -d' ' -f1-3 /proc/loadavg).

| case | measured | target |
|---|---|---|
| \`SHOWKDX\`, 200 bars with labels, legend and titles, 96-dpi display bitmap (564 x 488) | $(inproc BM_ShowKdx200Display) | 0.8 ms |
| the same chart, 300-dpi A4 printer page (drawing only) | $(inproc BM_ShowKdx200Printer) | 8 ms |
| writing that printer page as PNG (\`EndPage\`) | $(inproc BM_EndPage200Printer) | 60 ms |
| \`LOCATEKDX\` miss over 1,800 entries | $(inproc BM_LocateMiss200) | 50 µs |
| \`kdx render\` of that chart to PNG, whole process | $render200 ms | 10 ms |
| \`kdx render\`, 20 bars, whole process | $render20 ms$flush | 6 ms |
| \`kdx defaults\` (start-up floor) | $defaults ms | 2 ms |
| peak resident size of \`kdx render\`, 200 bars | $rss MiB | 10 MiB |
| \`SHOWKDX\`, 200 bars, display bitmap 2400 px wide | $(inproc BM_ShowKdx200Wide/2400) | |
| the same, 4800 px wide (four times the pixels) | $(inproc BM_ShowKdx200Wide/4800), $(ratio "$(inproc BM_ShowKdx200Wide/4800 | cut -d' ' -f1)" "$(inproc BM_ShowKdx200Wide/2400 | cut -d' ' -f1)") x 2400 px | at most 4.5 x |
| \`kdx render\`, 200 bars, 2400 px wide | $wide2400 ms | |
| the same, 4800 px wide (four times the pixels) | $wide4800 ms, $(ratio "$wide4800" "$wide2400") x 2400 px | at most 4.5 x |
| reading the 200-bar chart file into its records (in process) | $(inproc BM_ReadChart200), $(awk -v r="$(inproc BM_ReadChart200 | cut -d' ' -f1)" -v k="$render200" 'BEGIN {printf "%.1f", r / 10 / k}') % of \`kdx render\` | at most 3 % |
| \`kdx render\`, 200 bars as PDF | $pdf200 ms, $(ratio "$pdf200" "$render200") x its PNG | at most 2 x |
| a batch of $batch charts of 200 bars, \`-j 1\`, into a folder on disk | $batchms ms, $perSecond charts/s | 400 charts/s |
| gnuplot on the same 200 bars, over \`kdx render\` | $peer200 | at least 15 x |

Same run, same data: $peer; an empty process (\`/bin/true\`) $floor ms.
TABLE
)
echo "$table"
# The Python module beside matplotlib, when the build can make the module and both are installed.
python_table=""
if cmake --build "$build" --target kdx_python >/dev/null 2>&1 && /usr/bin/python3 -c "import matplotlib, pandas" 2>/dev/null; then
  module=$(find "$build" -path '*/kdx/_kdx*.so' | head -1)
  python_table=$(KDX_BENCH_OUT=$tmp /usr/bin/python3 "$here/python_bench.py" "$(dirname "$(dirname "$module")")" "$runs")
  echo "$python_table"
fi
if [ -n "$results" ]; then
  # The service's figures come from bench/serve.sh and stay as they were.
  service=$( [ -f "$results" ] && sed -n '/^## kdx serve under load/,$p' "$results" || true)
  {
    echo "# Speed table"
    echo
    echo "The last \`make bench\`: medians of $runs runs (whole process) and of 7 repetitions"
    echo "(Google Benchmark), on CPU $cpu: the script pins its own shell once, so each whole-process"
    echo "figure is the command's start to its end as a pinned shell runs it, kdx and gnuplot alike."
    echo
    echo "Taken $(date -u '+%Y-%m-%d %H:%M UTC')."
    echo
    echo "$table"
    if [ -n "$python_table" ]; then
      echo
      echo "## From Python, beside matplotlib"
      echo
      echo "\`bench/python_bench.py\`: the same data drawn by the module \`kdx\` and by matplotlib (3-D boxes"
      echo "from low to high, value labels, a legend, titles) into a 564 x 488 PNG in memory, each library in"
      echo "a process of its own: its import, its first chart, the median of $runs further charts, the median"
      echo "of $runs whole processes (import, one chart, the file written) and the peak resident size."
      echo "\`kdx, from_frame\` imports the CSV with pandas and builds each chart from the frame."
      echo
      echo "$python_table"
    fi
    [ -z "$service" ] || printf '\n%s\n' "$service"
  } >"$results"
fi
