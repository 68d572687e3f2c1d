// The HTTP face: cpp-httplib parses and routes; each connection is read and written, plain or
// through TLS, by a stream of our own (service/connection.h) that holds every request to one
// deadline, so a client that sends a byte a second is answered 408 instead of keeping its thread.
#include "service/service.h"

#include "service/access.h"
#include "service/connection.h"
#include "service/job.h"
#include "service/metrics.h"
#include "service/tls.h"
#include "service/workers.h"

#include "frontend/errors.h"

#include <httplib.h>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace kdxservice {

namespace {

using httplib::Request;
using httplib::Response;

constexpr int kKeepAliveMs = 5000;
constexpr size_t kKeepAliveRequests = 1000;

// What the handlers, which cpp-httplib calls without the connection, know of the request.
struct Connection {
  DeadlineStream* stream;
  bool closeAfter = false;  // its body may be unread: the connection cannot carry another request
  bool answered = false;
  std::string format;
  void Reset() { closeAfter = answered = false, format.clear(); }
};
thread_local Connection* t_connection = nullptr;

// An answer written past cpp-httplib, for a connection that ends with it.
std::string RawAnswer(int status, const char* reason, const std::string& message) {
  Answer a;
  a.status = status;
  a.bytes = message;
  const std::string body = ErrorJson(a);
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

void SendRaw(int fd, const std::string& answer) {
  if (send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {}
}

class KdxServer : public httplib::Server {
 public:
  KdxServer(int requestTimeoutMs, int stopFd, const TlsContext* tls)
      : timeoutMs_(requestTimeoutMs), stopFd_(stopFd), tls_(tls) {}
  std::atomic<bool> draining{false};
  // Told of each TLS handshake that failed: the client's address and the reason.
  std::function<void(const std::string&, const std::string&)> handshakeFailed;
  // cpp-httplib listens with a backlog of 5; listen() again sets a deeper one, so a burst of
  // connections waits to be accepted instead of being dropped.
  void DeepenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
  // Connections the kernel completed before SIGTERM are accepted before the socket closes, which
  // would reset them; what connects later is refused.
  void AwaitBacklogAccepted() {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
    pollfd p{svr_sock_, POLLIN, 0};
    while (Clock::now() < deadline && poll(&p, 1, 0) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    if (RefusingConnection()) {
      // Over TLS an answer needs a handshake first, which the accepting thread cannot wait for.
      if (!tls_) SendRaw(sock, RawAnswer(503, "Service Unavailable", "every connection is taken; try again"));
      close(sock);
      return true;
    }
    DeadlineStream stream(sock, timeoutMs_);
    if (tls_ && !Shake(stream)) {
      stream.Close();
      return true;
    }
    Connection connection{&stream, false, false, {}};
    t_connection = &connection;
    for (size_t served = 0; served < kKeepAliveRequests; ++served) {
      if (!stream.Buffered() && !AwaitRequest(sock, served == 0)) break;
      stream.Begin();
      connection.Reset();
      const bool last = served + 1 == kKeepAliveRequests || draining;
      bool closed = false;
      bool ok = process_request(stream, last, closed, nullptr);
      if (!ok && stream.TimedOut() && stream.Received() > 0 && !connection.answered)
        stream.WriteNow(RawAnswer(408, "Request Timeout",
                                  "the request did not arrive within " + std::to_string(timeoutMs_) + " ms"));
      if (!ok || closed || last || connection.closeAfter || draining) break;
    }
    t_connection = nullptr;
    stream.Close();
    return true;
  }

  bool Shake(DeadlineStream& stream) {
    // Asked first: a peer that has reset the connection has no address any more.
    std::string ip, reason;
    int port;
    stream.get_remote_ip_and_port(ip, port);
    switch (stream.Shake(tls_->Connection(stream.socket()), &reason)) {
      case Handshake::Done: return true;
      case Handshake::Quiet: return false;
      case Handshake::PlainHttp:
        // As the client spoke plain HTTP, it can read why nothing else follows.
        SendRaw(stream.socket(), RawAnswer(400, "Bad Request", "this port speaks HTTPS; use https://"));
        reason = "plain HTTP";
        break;
      case Handshake::Failed: break;
    }
    if (handshakeFailed) handshakeFailed(ip, reason);
    return false;
  }

  // Whether a request begins within the keep-alive time. Once the service is stopping an idle
  // connection is closed, but a new one still gets its first request: it was accepted before.
  bool AwaitRequest(int sock, bool fresh) {
    pollfd p[2] = {{sock, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(fresh ? timeoutMs_ : kKeepAliveMs);
    for (;;) {
      int n = poll(p, fresh ? 1 : 2, Left(deadline));
      if (n < 0 && errno == EINTR) continue;
      return n > 0 && p[0].revents;
    }
  }

  const int timeoutMs_, stopFd_;
  const TlsContext* tls_;
};

void SetError(Response& res, int status, const std::string& message, int code = 0) {
  Answer a;
  a.status = status;
  a.code = code;
  a.bytes = message;
  res.status = status;
  res.body = ErrorJson(a);
  res.set_header("Content-Type", "application/json");
}

const char* MessageOf(int status) {
  switch (status) {
    case 400: return "the request is not well-formed HTTP";
    case 404: return "no such path; use POST /render, POST /locate, GET /healthz or GET /metrics";
    case 413: return "the body is over the limit";
    case 414: return "the request's target is too long";
    default: return "the request cannot be answered";
  }
}

// The media type without its parameters, in lower case.
std::string MediaType(const Request& req) {
  std::string type = req.get_header_value("Content-Type");
  type = type.substr(0, type.find(';'));
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.pop_back();
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return type;
}

bool InputOf(const Request& req, Input* input) {
  const std::string type = MediaType(req);
  if (type == "application/json") *input = Input::Chart;
  else if (type == "text/csv" || type == "text/tab-separated-values") *input = Input::Data;
  else return false;
  return true;
}

// A path that metrics and the log may name: the known ones, and "other".
std::string KnownPath(const std::string& path) {
  for (const char* known : {"/render", "/locate", "/healthz", "/metrics"})
    if (path == known) return path;
  return "other";
}

// The request line as the log prints it: printable, and cut.
std::string Printable(const std::string& text) {
  std::string out = text.substr(0, 200);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f || c == '"') c = '?';
  return out;
}

std::string UtcNow() {
  char when[32];
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return when;
}

// One write a line, so lines of concurrent requests do not mix; `n` is what snprintf gave.
template <size_t N>
void WriteLine(const char (&line)[N], int n) {
  if (n > 0 && ::write(STDERR_FILENO, line, std::min(static_cast<size_t>(n), N - 1)) < 0) {}
}

class Service {
 public:
  Service(const ServiceOptions& o, const std::string& token, WorkerPool& pool, int stopFd, const TlsContext* tls)
      : options_(o), token_(token), pool_(pool), metrics_(tls != nullptr), server_(o.requestTimeoutMs, stopFd, tls) {
    server_.new_task_queue = [this] { return new ConnectionPool(static_cast<size_t>(options_.connections)); };
    server_.set_keep_alive_max_count(kKeepAliveRequests);
    // An answer goes out at once: with Nagle's rule a small reply waits for the client's delayed ACK.
    server_.set_tcp_nodelay(true);
    server_.set_payload_max_length(options_.maxBody);
    server_.set_pre_routing_handler([this](const Request& req, Response& res) {
      return Admit(req, res) ? httplib::Server::HandlerResponse::Handled : httplib::Server::HandlerResponse::Unhandled;
    });
    server_.set_expect_100_continue_handler([this](const Request& req, Response& res) {
      return Admit(req, res) ? res.status : 100;
    });
    server_.set_error_handler(httplib::Server::HandlerWithResponse([this](const Request&, Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      if (t_connection && t_connection->stream->TimedOut()) {
        t_connection->closeAfter = true;
        SetError(res, 408, "the request did not arrive within " + std::to_string(options_.requestTimeoutMs) + " ms");
      } else {
        SetError(res, res.status, MessageOf(res.status));
      }
      return httplib::Server::HandlerResponse::Handled;
    }));
    server_.set_logger([this](const Request& req, const Response& res) { Log(req, res); });
    server_.handshakeFailed = [this](const std::string& ip, const std::string& reason) {
      metrics_.HandshakeFailed();
      if (!options_.accessLog) return;
      char line[512];
      int n = std::snprintf(line, sizeof line, "%s %s \"TLS handshake\" failed: %s\n", UtcNow().c_str(), ip.c_str(),
                            Printable(reason).c_str());
      WriteLine(line, n);
    };
    server_.Get("/healthz", [this](const Request&, Response& res) { Health(res); });
    server_.Get("/metrics", [this](const Request&, Response& res) {
      res.body = metrics_.Text(pool_.Report());
      res.set_header("Content-Type", "text/plain; version=0.0.4");
    });
    server_.Post("/render", [this](const Request& req, Response& res, const httplib::ContentReader& reader) {
      Draw(Action::Render, req, res, reader);
    });
    server_.Post("/locate", [this](const Request& req, Response& res, const httplib::ContentReader& reader) {
      Draw(Action::Locate, req, res, reader);
    });
  }

  KdxServer& server() { return server_; }

 private:
  // Refuses what must not reach a handler: a missing token, a wrong method, path or type, a body
  // over the limit. True when `res` holds the refusal.
  bool Admit(const Request& req, Response& res) {
    const std::string path = req.path;
    const bool draws = path == "/render" || path == "/locate";
    // A body only a drawing handler reads: left unread, its bytes would be parsed as requests.
    const bool body = (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0") ||
                      req.has_header("Transfer-Encoding");
    if ((draws || body) && t_connection) t_connection->closeAfter = true;  // until its body is read
    if (!token_.empty() && path != "/healthz" && !BearerMatches(req.get_header_value("Authorization"), token_)) {
      res.set_header("WWW-Authenticate", "Bearer");
      SetError(res, 401, "give the service's token: Authorization: Bearer TOKEN");
      return true;
    }
    if (path == "/healthz" || path == "/metrics") {
      if (req.method == "GET" || req.method == "HEAD") return false;
      res.set_header("Allow", "GET, HEAD");
      SetError(res, 405, path + " answers GET");
      return true;
    }
    if (!draws) {
      SetError(res, 404, MessageOf(404));
      return true;
    }
    if (req.method != "POST") {
      res.set_header("Allow", "POST");
      SetError(res, 405, path + " answers POST, with a chart file or data as the body");
      return true;
    }
    Input input;
    if (!InputOf(req, &input)) {
      const std::string type = req.get_header_value("Content-Type");
      SetError(res, 415,
               (type.empty() ? std::string("no Content-Type") : "unknown Content-Type '" + Printable(type) + "'") +
                   "; send application/json (a chart file) or text/csv (data)");
      return true;
    }
    if (req.has_header("Content-Length")) {
      const std::string text = req.get_header_value("Content-Length");
      const bool number = !text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string::npos;
      if (!number || std::stoull(text) > options_.maxBody) {
        SetError(res, 413, "the body of " + Printable(text) + " bytes is over the limit of " +
                               std::to_string(options_.maxBody) + " bytes");
        return true;
      }
    } else if (req.get_header_value("Transfer-Encoding") != "chunked") {
      SetError(res, 411, "give the body's Content-Length");
      return true;
    }
    return false;
  }

  void Draw(Action action, const Request& req, Response& res, const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    bool read = reader([&](const char* data, size_t n) {
      if (body.size() + n > options_.maxBody) return !(tooLarge = true);
      body.append(data, n);
      return true;
    });
    if (!read) {
      if (tooLarge)
        SetError(res, 413, "the body is over the limit of " + std::to_string(options_.maxBody) + " bytes");
      else if (t_connection && t_connection->stream->TimedOut())
        SetError(res, 408, "the body did not arrive within " + std::to_string(options_.requestTimeoutMs) + " ms");
      else
        SetError(res, 400, "the body could not be read");
      return;
    }
    if (t_connection) t_connection->closeAfter = false;
    Input input;
    InputOf(req, &input);
    std::vector<std::pair<std::string, std::string>> query(req.params.begin(), req.params.end());
    Job job;
    try {
      job = JobFromQuery(action, input, query, std::move(body));
    } catch (const kdxfront::Error& e) {
      SetError(res, 400, e.what());
      return;
    }
    if (t_connection && action == Action::Render) t_connection->format = job.format;
    Answer answer = pool_.Run(job);
    if (answer.status != 200) {
      if (answer.status == 503) res.set_header("Retry-After", "1");
      SetError(res, answer.status, answer.bytes, answer.code);
      return;
    }
    res.status = 200;
    res.body = std::move(answer.bytes);
    res.set_header("Content-Type", answer.mediaType);
  }

  void Health(Response& res) {
    WorkerPool::Status s = pool_.Report();
    const bool draining = server_.draining;
    res.status = draining ? 503 : 200;
    res.body = std::string("{\"status\": \"") + (draining ? "stopping" : "ok") + "\", \"workers\": " +
               std::to_string(s.workers) + ", \"idle\": " + std::to_string(s.idle) + "}\n";
    res.set_header("Content-Type", "application/json");
  }

  void Log(const Request& req, const Response& res) {
    double seconds = 0;
    std::string format;
    if (t_connection) {
      t_connection->answered = true;
      seconds = std::chrono::duration<double>(Clock::now() - t_connection->stream->Started()).count();
      format = t_connection->format;
    }
    metrics_.Record(KnownPath(req.path), format, res.status, seconds);
    if (!options_.accessLog) return;
    char line[512];
    int n = std::snprintf(line, sizeof line, "%s %s \"%s %s\" %d %zu %.1fms\n", UtcNow().c_str(),
                          req.remote_addr.c_str(), Printable(req.method).c_str(), Printable(req.target).c_str(),
                          res.status, res.body.size(), seconds * 1000);
    WriteLine(line, n);
  }

  const ServiceOptions& options_;
  const std::string token_;
  WorkerPool& pool_;
  Metrics metrics_;
  KdxServer server_;
};

// Each connection is a descriptor: as many as the hard limit allows.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

int Serve(const ServiceOptions& o) {
  using kdxfront::UsageError;
  const ListenAddress address = ParseListen(o.listen);
  const bool tls = !o.tlsCert.empty() || !o.tlsKey.empty();
  if (o.tlsCert.empty() != o.tlsKey.empty())
    throw UsageError(std::string("give --tls-cert and --tls-key together; ") +
                     (o.tlsCert.empty() ? "--tls-key" : "--tls-cert") + " alone cannot serve TLS");
  if (tls && o.behindProxy)
    throw UsageError("--behind-proxy says a proxy in front terminates TLS, --tls-cert that the service does: give one");
  std::string token;
  if (!o.tokenFile.empty()) token = ReadTokenFile(o.tokenFile);
  else if (!IsLoopback(address.host))
    throw UsageError("--listen " + address.host +
                     " can be reached from other machines; give --token-file with the token every request must carry");
  if (!tls && !o.behindProxy && !IsLoopback(address.host))
    throw UsageError("--listen " + address.host +
                     " can be reached from other machines, and plain HTTP would carry the token in the clear; give "
                     "--tls-cert and --tls-key, or --behind-proxy when a proxy in front terminates TLS");
  // The key is loaded once the workers are forked, so none of them holds it; what can be checked
  // without it is checked first.
  if (tls) CheckTlsFiles(o.tlsCert, o.tlsKey);
  const int workers = o.workers > 0 ? o.workers : static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
  RaiseDescriptorLimit();
  signal(SIGPIPE, SIG_IGN);
  // SIGTERM and SIGINT go to the thread that waits for them, not to whichever thread runs.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

  WorkerPool pool(workers, o.queue, o.timeLimitMs);
  try {
    pool.Start();
  } catch (const std::exception& e) {
    throw kdxfront::Error(kdxfront::ErrorKind::Output, std::string("kdx serve: ") + e.what());
  }
  std::unique_ptr<TlsContext> context;
  if (tls) context = std::make_unique<TlsContext>(o.tlsCert, o.tlsKey);
  const int stopFd = eventfd(0, EFD_CLOEXEC);
  Service service(o, token, pool, stopFd, context.get());
  KdxServer& server = service.server();
  int port = address.port;
  errno = 0;
  if (port == 0) port = server.bind_to_any_port(address.host);
  else if (!server.bind_to_port(address.host, port)) port = -1;
  if (port <= 0) {
    const std::string cause = errno ? std::strerror(errno) : "the address cannot be bound";
    pool.Stop();
    throw kdxfront::Error(kdxfront::ErrorKind::Output, "cannot listen on " + o.listen + ": " + cause);
  }
  server.DeepenBacklog();
  const bool v6 = address.host.find(':') != std::string::npos;
  std::fprintf(stderr, "kdx serve: listening on %s://%s%s%s:%d with %d workers\n", tls ? "https" : "http",
               v6 ? "[" : "", address.host.c_str(), v6 ? "]" : "", port, workers);
  std::fflush(stderr);

  std::atomic<bool> listened{false};
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stopping, &sig);
    // stop() does nothing before the server runs.
    while (!server.is_running() && !listened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (sig == SIGTERM || sig == SIGINT) {
      std::fprintf(stderr, "kdx serve: %s: finishing the requests in flight, refusing new ones\n",
                   sig == SIGTERM ? "SIGTERM" : "SIGINT");
      server.draining = true;
      uint64_t one = 1;
      if (write(stopFd, &one, sizeof one) < 0) {}
      server.AwaitBacklogAccepted();
    }
    server.stop();
  });
  server.listen_after_bind();
  listened = true;
  if (!server.draining) pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  pool.Stop();
  close(stopFd);
  std::fprintf(stderr, "kdx serve: stopped\n");
  return pool.Broken() ? 1 : 0;
}

}  // namespace kdxservice
