-- wrk: every request posts the 200-bar chart for a PNG; done() prints the figures bench/serve.sh reads.
local f = assert(io.open(os.getenv("KDX_BENCH_CHART"), "rb"))
wrk.method = "POST"
wrk.path = "/render?format=png"
wrk.body = f:read("*a")
f:close()
wrk.headers["Content-Type"] = "application/json"

function done(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("requests %d\nseconds %.2f\nthroughput %.0f\n", summary.requests, summary.duration / 1e6,
                         summary.requests / (summary.duration / 1e6)))
  io.write(string.format("p50_ms %.2f\np99_ms %.2f\np999_ms %.2f\nmax_ms %.2f\n", latency:percentile(50) / 1000,
                         latency:percentile(99) / 1000, latency:percentile(99.9) / 1000, latency.max / 1000))
  io.write(string.format("errors %d\n", e.connect + e.read + e.write + e.status + e.timeout))
end
