// Connections: the deadline stream, the pool of threads and the closing of a socket.
#include "service/connection.h"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kdxservice {

namespace {

constexpr size_t kThreadStack = 1u << 20;

// Set while the accepting thread itself answers a connection that finds every thread busy.
thread_local bool t_refuse = false;

}  // namespace

int Left(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms < 0 ? 0 : static_cast<int>(ms) + 1;
}

bool Wait(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, Left(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

ssize_t DeadlineStream::read(char* ptr, size_t size) {
  if (!Buffered()) {
    // Read first and wait only when nothing is there: a body that has arrived costs no poll.
    ssize_t n;
    for (;;) {
      n = recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
      if (n >= 0 || (errno != EAGAIN && errno != EINTR)) break;
      if (errno == EAGAIN && !Wait(fd_, POLLIN, readDeadline_)) {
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
  if (!writing_) writing_ = true, writeDeadline_ = Clock::now() + timeout_;
  for (size_t done = 0; done < size;) {
    ssize_t n = send(fd_, ptr + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) done += static_cast<size_t>(n);
    else if (n < 0 && errno == EAGAIN && !Wait(fd_, POLLOUT, writeDeadline_)) return -1;
    else if (n < 0 && errno != EAGAIN && errno != EINTR) return -1;
  }
  return static_cast<ssize_t>(size);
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
  if (busy_ + jobs_.size() >= limit_) {
    lock.unlock();
    t_refuse = true;
    fn();
    t_refuse = false;
    return;
  }
  jobs_.push_back(std::move(fn));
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
  while (Wait(fd, POLLIN, deadline) && recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
  close(fd);
}

}  // namespace kdxservice
