// kdx serve: charts drawn over HTTP by worker processes, the same bytes as kdx render.
#pragma once

#include <cstddef>
#include <string>

namespace kdxservice {

struct ServiceOptions {
  std::string listen = "127.0.0.1:8080";  // HOST:PORT, the host an address literal; port 0 for any free one
  int workers = 0;                        // 0: one per processor
  int queue = 256;                        // requests waiting for a worker before 503
  int connections = 1024;                 // connections served at once before 503
  size_t maxBody = 8u << 20;              // bytes
  int requestTimeoutMs = 10000;           // for a request's headers and body to arrive, and its answer to leave
  int timeLimitMs = 10000;                // for a worker to draw one chart
  std::string tokenFile;                  // a bearer token every request but /healthz must carry
  std::string tlsCert, tlsKey;            // PEM: the certificate and its chain, and its key
  bool behindProxy = false;               // a proxy in front terminates TLS: plain HTTP off loopback
  bool accessLog = true;                  // a line per request on standard error
};

// Serves until SIGTERM or SIGINT, then finishes the requests in flight. Throws kdxfront::Error
// (Usage for options that cannot be, Output for an address that cannot be bound).
int Serve(const ServiceOptions& options);

}  // namespace kdxservice
