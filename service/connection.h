// A connection as the service reads and writes it: a socket held to one deadline a request, and
// the bounded pool of threads that serve connections.
#pragma once

#include <httplib.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kdxservice {

using Clock = std::chrono::steady_clock;

// Whether `fd` is ready for `events` (POLLIN, POLLOUT) before `deadline`.
bool Wait(int fd, short events, Clock::time_point deadline);
int Left(Clock::time_point deadline);  // milliseconds, for poll

// How a connection's TLS handshake ended.
enum class Handshake {
  Done,
  Failed,     // the reason says why
  Quiet,      // nothing arrived: a connection that was opened and left, as plain HTTP ignores it
  PlainHttp,  // a plain HTTP request came instead
};

// A connection's socket with a read buffer, plain or through TLS; each request's headers and
// body must arrive, and its answer leave, within the request timeout.
class DeadlineStream : public httplib::Stream {
 public:
  DeadlineStream(int fd, int timeoutMs) : fd_(fd), timeout_(timeoutMs) {}
  ~DeadlineStream() override;
  DeadlineStream(const DeadlineStream&) = delete;
  DeadlineStream& operator=(const DeadlineStream&) = delete;

  // Takes `ssl` (nullptr: none could be made) and shakes hands within the request timeout.
  Handshake Shake(SSL* ssl, std::string* reason);

  void Begin() {
    started_ = Clock::now();
    readDeadline_ = started_ + timeout_;
    writing_ = timedOut_ = false;
    received_ = size_ - off_ + Pending();
  }
  bool Buffered() const { return off_ < size_ || Pending() > 0; }
  bool TimedOut() const { return timedOut_; }
  size_t Received() const { return received_; }
  Clock::time_point Started() const { return started_; }

  bool is_readable() const override { return Buffered() || Wait(fd_, POLLIN, readDeadline_); }
  bool is_writable() const override { return Wait(fd_, POLLOUT, Clock::now()); }

  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  // A last answer before the close, sent as far as the socket takes it without waiting.
  void WriteNow(const std::string& bytes);
  // Ends TLS with close_notify where it still stands, then closes the socket lingering.
  void Close();

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

 private:
  // What is there without waiting: bytes, 0 at the end, or -1 with `*wait` the events to poll
  // for before trying again (0 for a failure).
  ssize_t ReadSome(char* ptr, size_t size, short* wait);
  ssize_t WriteSome(const char* ptr, size_t size, short* wait);
  // Decrypted bytes TLS holds that the socket no longer shows.
  int Pending() const { return ssl_ ? SSL_pending(ssl_) : 0; }
  short WaitFor(int result);
  void Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const;

  int fd_;
  std::chrono::milliseconds timeout_;
  Clock::time_point started_, readDeadline_, writeDeadline_;
  bool writing_ = false, timedOut_ = false;
  size_t received_ = 0;
  SSL* ssl_ = nullptr;
  bool broken_ = false;  // TLS failed: no close_notify may follow
  char buffer_[65536];
  size_t off_ = 0, size_ = 0;
};

// Threads for connections, made as connections come up to the limit and kept; a connection
// beyond it is answered 503 at once.
class ConnectionPool : public httplib::TaskQueue {
 public:
  explicit ConnectionPool(size_t limit) : limit_(limit) {}

  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

 private:
  static void* Main(void* self) {
    static_cast<ConnectionPool*>(self)->Loop();
    return nullptr;
  }
  void Loop();

  const size_t limit_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<pthread_t> threads_;
  size_t idle_ = 0, busy_ = 0;
  bool stop_ = false;
};

// True while the accepting thread itself answers a connection that finds every thread busy.
bool RefusingConnection();

// Reading what a peer still sends after the answer lets the answer reach it before the close;
// closing with unread bytes would reset the connection and could lose it.
void LingeringClose(int fd);

}  // namespace kdxservice
