#!/usr/bin/env bash
# The service under load: kdx serve on a free loopback port, wrk with 64 connections posting the
# 200-bar chart for a PNG until REQUESTS are answered; throughput, latency and each worker's
# resident memory after warm-up and after the run. `bench/serve.sh BUILD [REQUESTS] [WORKERS]`.
set -euo pipefail
build=${1:-build-bench}
requests=${2:-100000}
workers=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
command -v wrk >/dev/null || { echo "bench/serve.sh needs wrk (apt-get install wrk)" >&2; exit 1; }
log=$(mktemp)
"$build/bin/kdx" serve -q --listen 127.0.0.1:0 --workers "$workers" 2>"$log" &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do grep -q "listening on" "$log" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log")
[ -n "$port" ] || { cat "$log" >&2; exit 1; }
url="http://127.0.0.1:$port"
memory() { curl -s "$url/metrics" | awk '/^kdx_worker_resident_bytes/ { s += $2; if ($2 > m) m = $2; n++ } END { printf "%d workers, %.1f MiB mean, %.1f MiB largest\n", n, s / n / 1048576, m / 1048576 }'; }
resident() { curl -s "$url/metrics" | awk '/^kdx_worker_resident_bytes/ { print $1, $2 }' | sort; }
export KDX_BENCH_CHART="$here/kdx_bars200.json"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
# Warm-up: every worker draws a few thousand charts before memory is read.
wrk -t 4 -c 64 -d 5s -s "$here/serve.lua" "$url" >/dev/null
before=$(resident)
echo "workers after warm-up: $(memory)"
# wrk runs for a time: long enough for REQUESTS at the warm-up's rate, and the count is printed.
rate=$(wrk -t 4 -c 64 -d 3s -s "$here/serve.lua" "$url" | awk '/^throughput/ { print $2 }')
seconds=$(( requests / (rate > 0 ? rate : 1) + 2 ))
wrk -t 4 -c 64 -d "${seconds}s" --timeout 5s -s "$here/serve.lua" "$url" | awk '/^(requests|seconds|throughput|p50_ms|p99_ms|p999_ms|max_ms|errors) /'
after=$(resident)
echo "workers after the run: $(memory)"
join <(echo "$before") <(echo "$after") | awk '{ d = ($3 - $2) / 1048576; if (d > m) m = d; if (d < l) l = d } END { printf "largest change of a worker: %+.2f MiB (smallest %+.2f)\n", m, l }'
curl -s "$url/metrics" | grep -E '^kdx_requests_total|^kdx_worker_restarts_total'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
