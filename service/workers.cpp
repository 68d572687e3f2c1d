// The spawner, the workers and the supervisor's side of them.
#include "service/workers.h"

#include "frontend/render.h"
#include "frontend/sample.h"

#include "win16_layer.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace kdxservice {

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kMaxFrame = 1u << 30;

// Processes are held by pidfd instead of pid: the kernel reaps dead workers, so a pid can be
// reused, while the pidfd still means the same process and turns readable when it ends.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
void Kill(int pidfd) { syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0); }

// Milliseconds left until `deadline` for poll; -1 waits for ever.
int Left(const Clock::time_point* deadline) {
  if (!deadline) return -1;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  // The cast cuts off the fraction, so one is added: with 0.4 ms left, poll waits 1 ms instead of
  // spinning on 0.
  return ms < 0 ? 0 : static_cast<int>(ms) + 1;
}

enum class Outcome { Ok, TimedOut, Closed };

// Ok means only that poll reported something, hang-up and error included; the caller's next recv
// or send finds out which. An interrupted wait starts again with the time that is left.
Outcome Await(int fd, short events, const Clock::time_point* deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = poll(&p, 1, Left(deadline));
    if (n > 0) return Outcome::Ok;
    if (n == 0) return Outcome::TimedOut;
    if (errno != EINTR) return Outcome::Closed;
  }
}

// Each tries first and waits only when the socket is not ready.
Outcome ReadAll(int fd, char* data, size_t size, const Clock::time_point* deadline) {
  while (size) {
    ssize_t n = recv(fd, data, size, MSG_DONTWAIT);
    if (n > 0) {
      data += n, size -= static_cast<size_t>(n);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      return Outcome::Closed;
    } else if (errno == EAGAIN) {
      if (Outcome o = Await(fd, POLLIN, deadline); o != Outcome::Ok) return o;
    }
  }
  return Outcome::Ok;
}

// MSG_NOSIGNAL turns a write to a dead peer into an error, and so into Closed, instead of a
// SIGPIPE.
Outcome WriteAll(int fd, const char* data, size_t size, const Clock::time_point* deadline) {
  while (size) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n, size -= static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
      return Outcome::Closed;
    } else if (n < 0 && errno == EAGAIN) {
      if (Outcome o = Await(fd, POLLOUT, deadline); o != Outcome::Ok) return o;
    }
  }
  return Outcome::Ok;
}

// A frame: its length in four bytes, then its bytes.
Outcome ReadFrame(int fd, std::string* frame, const Clock::time_point* deadline) {
  uint32_t n;
  if (Outcome o = ReadAll(fd, reinterpret_cast<char*>(&n), sizeof n, deadline); o != Outcome::Ok) return o;
  // The length is checked before the resize, so a garbled one ends the exchange instead of asking
  // for up to 4 GiB.
  if (n > kMaxFrame) return Outcome::Closed;
  frame->resize(n);
  return ReadAll(fd, frame->data(), n, deadline);
}

// The length goes out in the machine's own byte order, which suits two processes on one host.
Outcome WriteFrame(int fd, const std::string& frame, const Clock::time_point* deadline) {
  uint32_t n = static_cast<uint32_t>(frame.size());
  if (Outcome o = WriteAll(fd, reinterpret_cast<const char*>(&n), sizeof n, deadline); o != Outcome::Ok) return o;
  return WriteAll(fd, frame.data(), frame.size(), deadline);
}

// SIGTERM and SIGINT are for the supervisor, which ends the workers once their requests are
// answered; a worker dies with its spawner, the spawner with the supervisor.
void BecomeChild(const char* name) {
  prctl(PR_SET_NAME, name);
  // The death signal is not inherited through fork, so each child sets its own. Linux ties it to
  // the thread that forked: the thread calling Start must live as long as the pool.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  signal(SIGTERM, SIG_IGN);
  signal(SIGINT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // The signal mask is inherited, so whatever the parent had blocked is unblocked here.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void WorkerMain(int channel) {
  BecomeChild("kdx-worker");
  for (std::string frame;;) {
    // With no deadline an idle worker sleeps here until a job comes or the supervisor closes the
    // channel. _exit skips the exit handlers and stdio buffers copied from the parent.
    if (ReadFrame(channel, &frame, nullptr) != Outcome::Ok) _exit(0);
    Job job;
    Answer answer;
    if (DecodeJob(frame, &job)) {
      answer = RunJob(job);
    } else {
      // An unreadable job still gets an answer, so the channel stays in step and the worker can
      // take the next one.
      answer.status = 500;
      answer.bytes = "the worker could not read the request";
    }
    if (WriteFrame(channel, EncodeAnswer(answer), nullptr) != Outcome::Ok) _exit(0);
  }
}

// Every format drawn once, so the fonts, their glyphs and the vector printer are loaded before
// the first worker is forked and each worker starts with them.
void WarmUp() {
  const std::string list = kdxfront::FormatList();  // "png, wmf, ..."
  for (size_t at = 0; at < list.size();) {
    // For "png, wmf" the first pass finds the comma at 3, takes "png" and moves to 5; the second
    // finds none, takes "wmf" up to the size, 8, and moves to 10, which ends the loop.
    size_t end = std::min(list.find(", ", at), list.size());
    const std::string name = list.substr(at, end - at);
    at = end + 2;
    try {
      kdxfront::RenderToBytes(*kdxfront::SampleChart(), kdxfront::FormatNamed(name)->format, {});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kdx serve: the sample chart cannot be drawn as %s: %s\n", name.c_str(), e.what());
    }
  }
  win16::ClearMessageBoxLog();
}

// Answers each byte from the supervisor with a new worker: its pid, its socket and its pidfd.
[[noreturn]] void SpawnerMain(int control) {
  BecomeChild("kdx-spawner");
  // Workers are reaped by the kernel; the supervisor watches them through their pidfds.
  signal(SIGCHLD, SIG_IGN);
  WarmUp();
  for (;;) {
    char c;
    ssize_t got = recv(control, &c, 1, 0);
    if (got == 0) _exit(0);
    if (got < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    int pair[2];
    pid_t pid = -1;
    int pidfd = -1;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
      // Output still buffered would be copied into the child and could be written twice.
      std::fflush(nullptr);
      pid = fork();
      if (pid == 0) {
        close(control);
        close(pair[0]);
        WorkerMain(pair[1]);
      }
      if (pid > 0) pidfd = PidfdOpen(pid);
    }
    char fdSpace[CMSG_SPACE(2 * sizeof(int))] = {};
    // The pid is the message's plain data, and the two descriptors ride along as SCM_RIGHTS. A pid
    // of -1 without descriptors tells Spawn that no worker was made.
    iovec iov{&pid, sizeof pid};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    if (pid > 0 && pidfd >= 0) {
      msg.msg_control = fdSpace;
      msg.msg_controllen = sizeof fdSpace;
      cmsghdr* cm = CMSG_FIRSTHDR(&msg);
      cm->cmsg_level = SOL_SOCKET;
      cm->cmsg_type = SCM_RIGHTS;
      cm->cmsg_len = CMSG_LEN(2 * sizeof(int));
      int fds[2] = {pair[0], pidfd};
      std::memcpy(CMSG_DATA(cm), fds, sizeof fds);
    } else {
      pid = -1;
    }
    if (sendmsg(control, &msg, MSG_NOSIGNAL) < 0) _exit(1);
    // The supervisor has its own copies by now. Closing these before the next fork keeps them out
    // of later workers; otherwise a channel would stay open after its owner had closed it.
    if (pid > 0) close(pair[0]), close(pair[1]);
    if (pidfd >= 0) close(pidfd);
  }
}

// The second field of statm counts resident pages: 2000 pages of 4096 bytes give 8192000. A
// process already gone gives 0.
long ResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

Answer Refused(int status, const std::string& message) {
  Answer a;
  a.status = status;
  a.bytes = message;
  return a;
}

}  // namespace

// The count of workers is used as given: 0 makes no slots here, so one per processor has to be
// worked out by the caller.
WorkerPool::WorkerPool(int workers, int queue, int timeLimitMs)
    : queue_(queue), timeLimitMs_(timeLimitMs), slots_(static_cast<size_t>(workers)) {}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Start() {
  int control[2];
  // SOCK_SEQPACKET keeps message boundaries, so each reply arrives whole, its pid together with
  // its descriptors.
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0)
    throw std::runtime_error(std::string("cannot make the spawner's socket: ") + std::strerror(errno));
  std::fflush(nullptr);
  spawner_ = fork();
  if (spawner_ < 0) throw std::runtime_error(std::string("cannot start the spawner: ") + std::strerror(errno));
  if (spawner_ == 0) {
    close(control[0]);
    SpawnerMain(control[1]);
  }
  close(control[1]);
  spawnerSocket_ = control[0];
  // The slots are filled without the lock, as the keeper thread starts only afterwards.
  for (Slot& slot : slots_)
    if (!Spawn(slot)) throw std::runtime_error("cannot start the workers");
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  keeper_ = std::thread([this] { Keep(); });
}

bool WorkerPool::Spawn(Slot& slot) {
  // The first call's ten seconds also cover WarmUp, which the spawner finishes before it reads any
  // request.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  char c = 'w';
  if (WriteAll(spawnerSocket_, &c, 1, &deadline) != Outcome::Ok) return false;
  if (Await(spawnerSocket_, POLLIN, &deadline) != Outcome::Ok) return false;
  pid_t pid = -1;
  char fdSpace[CMSG_SPACE(2 * sizeof(int))] = {};
  iovec iov{&pid, sizeof pid};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = fdSpace;
  msg.msg_controllen = sizeof fdSpace;
  if (recvmsg(spawnerSocket_, &msg, MSG_CMSG_CLOEXEC) != sizeof pid || pid <= 0) return false;
  cmsghdr* cm = CMSG_FIRSTHDR(&msg);
  if (!cm || cm->cmsg_type != SCM_RIGHTS || cm->cmsg_len != CMSG_LEN(2 * sizeof(int))) return false;
  int fds[2];
  std::memcpy(fds, CMSG_DATA(cm), sizeof fds);
  slot.pid = pid;
  slot.channel = fds[0];
  slot.pidfd = fds[1];
  slot.state = State::Idle;
  return true;
}

// The state is left to the caller; the pid of 0 makes Report pass over the slot.
void WorkerPool::Retire(Slot& slot) {
  if (slot.channel >= 0) close(slot.channel);
  if (slot.pidfd >= 0) close(slot.pidfd);
  slot.channel = slot.pidfd = -1;
  slot.pid = 0;
}

// Replaces each worker that was ended or died while idle, once it is gone.
void WorkerPool::Keep() {
  bool complained = false;
  for (;;) {
    // wake_ takes entry 0, so the slot watched[k] belongs to fds[k + 1]. Busy slots are left out,
    // since Run notices when their worker dies.
    std::vector<pollfd> fds{{wake_, POLLIN, 0}};
    std::vector<size_t> watched;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].state == State::Idle || slots_[i].state == State::Broken) {
          fds.push_back({slots_[i].pidfd, POLLIN, 0});
          watched.push_back(i);
        } else if (slots_[i].state == State::Starting) {
          watched.push_back(i);
          // poll ignores a negative descriptor; the entry only keeps the two lists aligned.
          fds.push_back({-1, 0, 0});
        }
    }
    // The timeout brings a retry each second for slots still Starting, and picks up slots that
    // became Idle after the list was built.
    poll(fds.data(), fds.size(), 1000);
    uint64_t drained;
    if (read(wake_, &drained, sizeof drained) < 0) {}
    std::unique_lock<std::mutex> lock(mutex_);
    for (size_t k = 0; k < watched.size(); ++k) {
      if (stopping_) return;
      Slot& slot = slots_[watched[k]];
      const bool gone = fds[k + 1].revents != 0;
      // The state is read afresh, because Run may have taken an idle slot during the poll. A slot
      // now Busy is left alone until Run marks it Broken.
      if (slot.state == State::Starting || (gone && (slot.state == State::Idle || slot.state == State::Broken))) {
        Retire(slot);
        slot.state = State::Starting;
        // Spawn can take seconds, so Run and Report get the lock meanwhile. Starting keeps Run off
        // the slot, and the new worker is built in a local Slot until it is complete.
        lock.unlock();
        Slot fresh;
        bool started = Spawn(fresh);
        lock.lock();
        if (!started) {
          int status;
          if (waitpid(spawner_, &status, WNOHANG) == spawner_) {
            // Its workers died with it and none can be made: the service stops, with a failure.
            std::fprintf(stderr, "kdx serve: the spawner of workers ended; stopping\n");
            broken_ = true;
            kill(getpid(), SIGTERM);
            return;
          }
          if (!complained) std::fprintf(stderr, "kdx serve: cannot start a worker; trying again\n");
          complained = true;
          // The slot stays Starting, so the next pass tries it again.
          continue;
        }
        slot = fresh;
        ++restarts_;
        freed_.notify_one();
      }
    }
  }
}

// Waiting for a worker and drawing each get the full limit: at 10000 ms a request may take about
// 20 seconds before it is refused.
Answer WorkerPool::Run(const Job& job) {
  const auto limit = std::chrono::milliseconds(timeLimitMs_);
  std::unique_lock<std::mutex> lock(mutex_);
  auto idle = [&]() -> Slot* {
    for (Slot& slot : slots_)
      if (slot.state == State::Idle) return &slot;
    return nullptr;
  };
  Slot* slot = idle();
  if (!slot) {
    // With a queue of 256 the 257th waiting request is refused; with 0, any request that finds no
    // idle worker.
    if (waiting_ >= queue_)
      return Refused(503, "the queue is full: " + std::to_string(waiting_) + " requests wait for a worker; try again");
    ++waiting_;
    // The predicate also sets `slot`. A newcomer can take a freed worker before the notified
    // waiter wakes, so the waiter looks again.
    freed_.wait_until(lock, Clock::now() + limit, [&] { return (slot = idle()) != nullptr; });
    --waiting_;
    if (!slot) return Refused(503, "no worker came free within " + std::to_string(timeLimitMs_) + " ms; try again");
  }
  slot->state = State::Busy;
  // Busy reserves the slot for this call, and Keep does not retire it, so both descriptors stay
  // valid without the lock.
  const int channel = slot->channel, pidfd = slot->pidfd;
  lock.unlock();

  const Clock::time_point deadline = Clock::now() + limit;
  Answer answer;
  std::string frame;
  Outcome o = WriteFrame(channel, EncodeJob(job), &deadline);
  if (o == Outcome::Ok) o = ReadFrame(channel, &frame, &deadline);
  if (o == Outcome::Ok && !DecodeAnswer(frame, &answer)) o = Outcome::Closed;

  lock.lock();
  if (o == Outcome::Ok) {
    slot->state = State::Idle;
    freed_.notify_one();
    return answer;
  }
  // A worker that is merely late must go too: its answer would otherwise be read as the next
  // job's. Its death makes the pidfd readable, which is what Keep waits for.
  Kill(pidfd);
  slot->state = State::Broken;
  uint64_t one = 1;
  // Keep may be polling a list made while this slot was Busy; waking it makes it build a new one.
  if (write(wake_, &one, sizeof one) < 0) {}
  if (o == Outcome::TimedOut)
    return Refused(503, "the chart was not drawn within the time limit of " + std::to_string(timeLimitMs_) +
                            " ms; its worker was ended and is replaced");
  return Refused(500, "the worker drawing the chart ended before answering; it is replaced");
}

WorkerPool::Status WorkerPool::Report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Status s{static_cast<int>(slots_.size()), 0, waiting_, queue_, restarts_, {}};
  for (const Slot& slot : slots_) {
    if (slot.state == State::Idle) ++s.idle;
    if (slot.pid > 0) s.resident.emplace_back(slot.pid, ResidentBytes(slot.pid));
  }
  return s;
}

void WorkerPool::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call, or one on a pool never started, does nothing.
    if (stopping_ || !spawner_) return;
    stopping_ = true;
  }
  if (wake_ >= 0) {
    uint64_t one = 1;
    if (write(wake_, &one, sizeof one) < 0) {}
  }
  // The keeper is joined before any descriptor is closed, as it may still be polling them or
  // filling a slot.
  if (keeper_.joinable()) keeper_.join();
  // A worker ends when its socket closes; one that does not within a second is killed.
  std::vector<int> pidfds;
  for (Slot& slot : slots_) {
    if (slot.channel >= 0) close(slot.channel), slot.channel = -1;
    if (slot.pidfd >= 0) pidfds.push_back(slot.pidfd), slot.pidfd = -1;
  }
  // The channels are all closed first, so the workers end side by side and share this one second.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
  for (int pidfd : pidfds) {
    if (Await(pidfd, POLLIN, &deadline) != Outcome::Ok) Kill(pidfd);
    close(pidfd);
  }
  // The closed socket ends the spawner's recv loop; without it the waitpid below would not return.
  close(spawnerSocket_);
  waitpid(spawner_, nullptr, 0);
  if (wake_ >= 0) close(wake_);
  spawner_ = 0;
}

}  // namespace kdxservice
