// Connections: the deadline stream, the pool of threads and the closing of a socket.
#include "service/connection.h"

#include <openssl/err.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace kdxservice {

namespace {

// Moves a connection's bytes within deadlines, plain or through TLS, and runs connections on a
// bounded set of threads. ReadSome and WriteSome try without blocking and report in `wait` the
// poll event that would let them go on; read and write poll for it until their deadline, then try
// again. Begin must run before each request, as it sets the read deadline and lets the next write
// start a new write deadline. In the pool, mutex_ guards the queue and the counters and is
// released while a connection runs.
constexpr size_t kThreadStack = 1u << 20;

// Set while the accepting thread itself answers a connection that finds every thread busy.
thread_local bool t_refuse = false;

}  // namespace

// The cast cuts fractions, so one is added: 2.7 ms left become 3 and 0.4 become 1, which keeps
// poll from spinning on a zero timeout just before the deadline. A deadline a millisecond or more
// past gives 0.
int Left(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms) + 1;
}

bool Wait(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, Left(deadline));
    // An error or hang-up also counts as ready; the read or write tried next finds out which it
    // was.
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

DeadlineStream::~DeadlineStream() {
  if (ssl_) SSL_free(ssl_);
}

// TLS may need to read in order to write and the reverse, so the event comes from OpenSSL, not
// from the caller's direction. Any other result marks the stream broken for good.
short DeadlineStream::WaitFor(int result) {
  switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: return POLLIN;
    case SSL_ERROR_WANT_WRITE: return POLLOUT;
    default: broken_ = true; return 0;
  }
}

ssize_t DeadlineStream::ReadSome(char* ptr, size_t size, short* wait) {
  *wait = 0;
  if (ssl_) {
    if (broken_) return -1;
    // SSL_get_error also looks at the thread's error queue, where an old entry would make this
    // call look failed.
    ERR_clear_error();
    int n = SSL_read(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (n > 0) return n;
    // The peer's close_notify is a clean end. It is caught before WaitFor, which would set broken_
    // and keep Close from answering with its own.
    if (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN) return 0;
    *wait = WaitFor(n);
    return -1;
  }
  for (;;) {
    ssize_t n = recv(fd_, ptr, size, MSG_DONTWAIT);
    if (n >= 0 || errno != EINTR) {
      if (n < 0 && errno == EAGAIN) *wait = POLLIN;
      return n;
    }
  }
}

ssize_t DeadlineStream::WriteSome(const char* ptr, size_t size, short* wait) {
  *wait = 0;
  if (ssl_) {
    if (broken_) return -1;
    ERR_clear_error();
    int n = SSL_write(ssl_, ptr, static_cast<int>(std::min<size_t>(size, INT_MAX)));
    if (n > 0) return n;
    *wait = WaitFor(n);
    return -1;
  }
  for (;;) {
    ssize_t n = send(fd_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0 || errno != EINTR) {
      if (n < 0 && errno == EAGAIN) *wait = POLLOUT;
      return n;
    }
  }
}

Handshake DeadlineStream::Shake(SSL* ssl, std::string* reason) {
  ssl_ = ssl;
  if (!ssl_) {
    *reason = "no TLS connection could be made";
    return Handshake::Failed;
  }
  // OpenSSL reads and writes the socket itself: it must not block, so it can wait on the deadline.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  const Clock::time_point deadline = Clock::now() + timeout_;
  for (;;) {
    ERR_clear_error();
    int result = SSL_accept(ssl_);
    if (result == 1) return Handshake::Done;
    const int error = SSL_get_error(ssl_, result);
    const unsigned long code = ERR_peek_last_error();
    const short wait = WaitFor(result);
    // Counts the bytes taken from the socket so far: with none, a timeout or a disconnect ends as
    // Quiet, without a reason.
    const bool quiet = BIO_number_read(SSL_get_rbio(ssl_)) == 0;
    if (wait && Wait(fd_, wait, deadline)) continue;
    broken_ = true;
    if (quiet) return Handshake::Quiet;
    if (wait) *reason = "timed out";
    else if (ERR_GET_REASON(code) == SSL_R_HTTP_REQUEST) return Handshake::PlainHttp;
    else if (const char* text = code ? ERR_reason_error_string(code) : nullptr) *reason = text;
    else if (error == SSL_ERROR_SYSCALL && errno) *reason = std::strerror(errno);
    else *reason = "the client closed the connection";
    ERR_clear_error();
    return Handshake::Failed;
  }
}

ssize_t DeadlineStream::read(char* ptr, size_t size) {
  if (!Buffered()) {
    // Read first and wait only when nothing is there: a body that has arrived costs no poll.
    ssize_t n;
    short wait;
    while ((n = ReadSome(buffer_, sizeof buffer_, &wait)) < 0 && wait) {
      if (!Wait(fd_, wait, readDeadline_)) {
        timedOut_ = true;
        return -1;
      }
    }
    if (n <= 0) return n;
    off_ = 0;
    size_ = static_cast<size_t>(n);
    received_ += size_;
  }
  size_t n = std::min(size, size_ - off_);
  std::memcpy(ptr, buffer_ + off_, n);
  off_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t DeadlineStream::write(const char* ptr, size_t size) {
  // The clock starts at the answer's first write, so time spent drawing is not charged to it, and
  // the answer's later writes share the same deadline.
  if (!writing_) writing_ = true, writeDeadline_ = Clock::now() + timeout_;
  for (size_t done = 0; done < size;) {
    short wait;
    // After a wait `done` has not moved, so SSL_write gets the same pointer and length again, as
    // OpenSSL requires of a retry.
    ssize_t n = WriteSome(ptr + done, size - done, &wait);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n == 0 || !wait || !Wait(fd_, wait, writeDeadline_)) return -1;
  }
  return static_cast<ssize_t>(size);
}

void DeadlineStream::WriteNow(const std::string& bytes) {
  short wait;
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = WriteSome(bytes.data() + done, bytes.size() - done, &wait);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void DeadlineStream::Close() {
  if (ssl_) {
    ERR_clear_error();
    if (!broken_ && SSL_is_init_finished(ssl_)) SSL_shutdown(ssl_);
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  LingeringClose(fd_);
}

void DeadlineStream::Address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  char text[INET6_ADDRSTRLEN] = "";
  port = 0;
  if (get(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
  if (a.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

void ConnectionPool::enqueue(std::function<void()> fn) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Running and queued connections count together: with a limit of 4, three running and one queued
  // refuse the next. The lock is dropped before fn runs, so the pool's threads can go on
  // meanwhile.
  if (busy_ + jobs_.size() >= limit_) {
    lock.unlock();
    t_refuse = true;
    fn();
    t_refuse = false;
    return;
  }
  jobs_.push_back(std::move(fn));
  // A notified thread stays in idle_ until it holds the mutex, so idle_ is compared with the
  // queue's length, not with zero: one idle thread and two jobs start another.
  if (idle_ < jobs_.size() && threads_.size() < limit_) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kThreadStack);
    pthread_t thread;
    if (pthread_create(&thread, &attr, Main, this) == 0) threads_.push_back(thread);
    pthread_attr_destroy(&attr);
  }
  ready_.notify_one();
}

void ConnectionPool::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  ready_.notify_all();
  for (pthread_t thread : threads_) pthread_join(thread, nullptr);
}

void ConnectionPool::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    --idle_;
    // Empty here means stop_ is set, so jobs still queued at shutdown are run before the threads
    // end.
    if (jobs_.empty()) return;
    std::function<void()> fn = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    fn();
    lock.lock();
    --busy_;
  }
}

bool RefusingConnection() { return t_refuse; }

void LingeringClose(int fd) {
  shutdown(fd, SHUT_WR);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(500);
  char sink[4096];
  // The 500 ms cover the whole loop, not each read, so a peer that keeps sending cannot hold the
  // thread longer.
  while (Wait(fd, POLLIN, deadline) && recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
  close(fd);
}

}  // namespace kdxservice
