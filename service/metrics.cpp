// Counters, the latency histogram and the workers' gauges.
#include "service/metrics.h"

#include <cstdio>

namespace kdxservice {

// Counts answered requests and prints the counts, together with the worker figures handed in, as
// Prometheus text. Record adds each request to one counter, picked by path, format and status, and
// to one slot of the latency histogram; Text sums the slots into the running totals the format
// wants. Both hold mutex_, so a scrape sees the histogram's slots, sum and count in agreement.
void Metrics::Record(const std::string& path, const std::string& format, int status, double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++requests_[{path, format, status}];
  // The first bound not below the time takes it: 0.003 s passes 0.001 and 0.0025 and lands in slot
  // 2, as does 0.005 exactly. Over 10 s goes to slot 12, past the bounds.
  size_t i = 0;
  while (i < kBounds.size() && seconds > kBounds[i]) ++i;
  ++buckets_[i];
  sum_ += seconds;
  ++count_;
}

std::string Metrics::Text(const WorkerPool::Status& w) const {
  std::string out;
  // Reused for each sample; snprintf cuts a longer one, line break included, so label values must
  // stay short.
  char line[256];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    out += line;
  };
  std::lock_guard<std::mutex> lock(mutex_);
  out += "# HELP kdx_requests_total Requests answered, by path, format and status.\n"
         "# TYPE kdx_requests_total counter\n";
  for (const auto& [key, n] : requests_)
    add("kdx_requests_total{path=\"%s\",format=\"%s\",status=\"%d\"} %llu\n", std::get<0>(key).c_str(),
        std::get<1>(key).c_str(), std::get<2>(key), static_cast<unsigned long long>(n));
  out += "# HELP kdx_request_duration_seconds Time from a request's first byte to its answer.\n"
         "# TYPE kdx_request_duration_seconds histogram\n";
  uint64_t cumulative = 0;
  for (size_t i = 0; i < kBounds.size(); ++i) {
    // Each bucket includes the faster ones: slots of 1, 0 and 2 print as 1, 1 and 3. The last slot
    // is not visited, as count_ serves for +Inf.
    cumulative += buckets_[i];
    add("kdx_request_duration_seconds_bucket{le=\"%g\"} %llu\n", kBounds[i], static_cast<unsigned long long>(cumulative));
  }
  add("kdx_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n", static_cast<unsigned long long>(count_));
  add("kdx_request_duration_seconds_sum %.6f\n", sum_);
  add("kdx_request_duration_seconds_count %llu\n", static_cast<unsigned long long>(count_));
  out += "# HELP kdx_worker_restarts_total Workers ended or dead and replaced.\n# TYPE kdx_worker_restarts_total counter\n";
  add("kdx_worker_restarts_total %llu\n", static_cast<unsigned long long>(w.restarts));
  out += "# HELP kdx_queue_length Requests waiting for a worker.\n# TYPE kdx_queue_length gauge\n";
  add("kdx_queue_length %d\n", w.waiting);
  out += "# HELP kdx_queue_capacity Requests that may wait before 503.\n# TYPE kdx_queue_capacity gauge\n";
  add("kdx_queue_capacity %d\n", w.queue);
  out += "# HELP kdx_workers Worker processes.\n# TYPE kdx_workers gauge\n";
  add("kdx_workers %d\n", w.workers);
  out += "# HELP kdx_workers_idle Worker processes waiting for a request.\n# TYPE kdx_workers_idle gauge\n";
  add("kdx_workers_idle %d\n", w.idle);
  out += "# HELP kdx_worker_resident_bytes Each worker's resident memory.\n# TYPE kdx_worker_resident_bytes gauge\n";
  for (const auto& [pid, bytes] : w.resident) add("kdx_worker_resident_bytes{pid=\"%d\"} %ld\n", pid, bytes);
  if (tls_) {
    out += "# HELP kdx_tls_handshake_failures_total TLS handshakes that failed or timed out.\n"
           "# TYPE kdx_tls_handshake_failures_total counter\n";
    // An atomic, because HandshakeFailed counts without taking mutex_.
    add("kdx_tls_handshake_failures_total %llu\n", static_cast<unsigned long long>(handshakeFailures_.load()));
  }
  return out;
}

}  // namespace kdxservice
