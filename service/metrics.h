// What /metrics tells, in the Prometheus text format.
#pragma once

#include "service/workers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace kdxservice {

class Metrics {
 public:
  explicit Metrics(bool tls) : tls_(tls) {}
  // One answered request: its path ("/render"), format ("png", or "" where none applies) and status.
  void Record(const std::string& path, const std::string& format, int status, double seconds);
  void HandshakeFailed() { ++handshakeFailures_; }
  std::string Text(const WorkerPool::Status& workers) const;

 private:
  static constexpr std::array<double, 12> kBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                     0.1,   0.25,   0.5,   1,    2.5,   10};
  const bool tls_;
  std::atomic<uint64_t> handshakeFailures_{0};
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int>, uint64_t> requests_;
  std::array<uint64_t, kBounds.size() + 1> buckets_{};  // the last for more than every bound
  double sum_ = 0;
  uint64_t count_ = 0;
};

}  // namespace kdxservice
