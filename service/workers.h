// The worker processes: the layer is one task per process, so each worker draws one chart at a
// time and keeps its fonts between requests. A spawner, forked before any thread exists and
// warmed with every format, forks each worker, so a new one starts with its fonts loaded.
#pragma once

#include "service/job.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace kdxservice {

class WorkerPool {
 public:
  WorkerPool(int workers, int queue, int timeLimitMs);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Forks the spawner and the workers. Call before the process has any other thread.
  void Start();
  // Draws the job on a free worker, waiting in the queue for one. 503 when the queue is full
  // or no worker came free in time; a worker that dies or passes the time limit is ended and
  // replaced, its request answered 500 or 503.
  Answer Run(const Job& job);
  // Ends the workers and the spawner once the requests in flight are answered.
  void Stop();

  struct Status {
    int workers, idle, waiting, queue;
    uint64_t restarts;
    std::vector<std::pair<pid_t, long>> resident;  // each worker's pid and resident bytes
  };
  Status Report() const;
  // True once the spawner has died: no worker can be replaced, and the service stops.
  bool Broken() const { return broken_; }

 private:
  enum class State { Idle, Busy, Broken, Starting };
  struct Slot {
    pid_t pid = 0;
    int channel = -1, pidfd = -1;
    State state = State::Starting;
  };

  bool Spawn(Slot& slot);
  void Keep();
  void Retire(Slot& slot);

  const int queue_, timeLimitMs_;
  std::vector<Slot> slots_;
  pid_t spawner_ = 0;
  int spawnerSocket_ = -1, wake_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  int waiting_ = 0;
  uint64_t restarts_ = 0;
  bool stopping_ = false;
  std::atomic<bool> broken_{false};
  std::thread keeper_;
};

}  // namespace kdxservice
