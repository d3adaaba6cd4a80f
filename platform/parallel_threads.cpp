#include "platform/parallel.h"

// The passes over a pool of std::thread, for builds without oneTBB. Workers only take
// tickets from one queue; the work itself stays with its owner (a loop's cursor, a task
// group's list), so a thread that waits can always finish its own work alone and never
// needs a worker: nested loops and Wait inside a task cannot deadlock, whatever the cap.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/fast_lock.h"
#include "platform/thread_request.h"

namespace platform {
namespace {

int Cores() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// Polls `seen` for about as long as waking a sleeping thread takes; true once it holds.
template <typename Seen>
bool LookAMoment(Seen seen) {
  constexpr auto kMoment = std::chrono::microseconds(500);
  const auto until = std::chrono::steady_clock::now() + kMoment;
  for (;;) {
    for (int k = 0; k < 32; ++k) {
      if (seen()) return true;
      std::this_thread::yield();
    }
    if (std::chrono::steady_clock::now() >= until) return seen();
  }
}

// The threads of the process's passes. Made on first use and never destroyed: its workers
// are detached and sleep on its condition at exit, so a pass started from a static
// destructor still works and nothing is torn down under a running thread.
class Pool {
 public:
  using Ticket = std::function<void()>;

  // Threads a pass may use now, the calling thread included: the request or every core,
  // under the smallest ThreadLimit alive.
  int Threads() {
    const int wanted = ParallelThreads();
    std::lock_guard<FastMutex> hold(lock_);
    wanted_ = wanted;
    return Cap();
  }

  void AddLimit(int threads) {
    std::lock_guard<FastMutex> hold(lock_);
    limits_.insert(threads);
  }
  void RemoveLimit(int threads) {
    {
      std::lock_guard<FastMutex> hold(lock_);
      limits_.erase(limits_.find(threads));
    }
    wake_.notify_all();  // a looser cap may let sleeping workers take tickets
  }

  // Queues `count` tickets for workers, first starting as many as the cap lets take part
  // beside the caller (never more than the other cores). Follows a call of Threads.
  void Post(int count, const Ticket& ticket) {
    bool asleep = false;
    {
      std::lock_guard<FastMutex> hold(lock_);
      for (int k = 0; k < count; ++k) tickets_.push_back(ticket);
      queued_.store(tickets_.size(), std::memory_order_relaxed);
      for (const int most = std::min(Cap(), Cores()) - 1; started_ < most; ++started_)
        std::thread([this] { Work(); }).detach();
      asleep = sleeping_ > 0;  // the others still look for work
    }
    if (!asleep) return;
    if (count == 1) wake_.notify_one();
    else wake_.notify_all();
  }

 private:
  // Threads() as last asked, lock_ held. Workers never read the environment themselves.
  int Cap() const { return limits_.empty() ? wanted_ : std::min(wanted_, *limits_.begin()); }

  // Takes the lock without sleeping on it: a pass's tickets are taken by every worker at
  // once, and a worker put to sleep on the lock would join the pass late.
  static void LockBusily(std::unique_lock<FastMutex>& hold) {
    while (!hold.try_lock()) std::this_thread::yield();
  }

  void Work() {
    std::unique_lock<FastMutex> hold(lock_);
    for (;;) {
      if (tickets_.empty() || busy_ >= Cap() - 1) {
        // Passes come in quick runs: look for the next one a moment before sleeping.
        hold.unlock();
        LookAMoment([this] { return queued_.load(std::memory_order_relaxed) > 0; });
        LockBusily(hold);
        ++sleeping_;
        wake_.wait(hold, [this] { return !tickets_.empty() && busy_ < Cap() - 1; });
        --sleeping_;
      }
      Ticket ticket = std::move(tickets_.front());
      tickets_.pop_front();
      queued_.store(tickets_.size(), std::memory_order_relaxed);
      ++busy_;
      hold.unlock();
      ticket();
      ticket = nullptr;  // drops the owner's state outside the lock
      LockBusily(hold);
      --busy_;
    }
  }

  FastMutex lock_;
  FastCondition wake_;
  std::deque<Ticket> tickets_;
  std::atomic<std::size_t> queued_{0};  // tickets_.size(), for workers looking without the lock
  std::multiset<int> limits_;
  int wanted_ = 1;
  int started_ = 0;
  int busy_ = 0;
  int sleeping_ = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never deleted, see Pool
  return *pool;
}

// One ParallelFor: [0, count) cut into `units` pieces of at most `grain` indices (and at
// least half as many), handed out in runs that shrink as the pieces run out so that late
// threads still find work and early ones do not take it all.
struct Loop {
  std::size_t count = 0;
  std::size_t units = 0;
  std::size_t parties = 1;
  const std::function<void(std::size_t, std::size_t)>* body = nullptr;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};  // pieces ended
  FastMutex lock;  // only for the caller's sleep
  FastCondition ended;

  std::size_t Start(std::size_t unit) const {
    const std::size_t size = count / units, extra = count % units;
    return unit * size + std::min(unit, extra);
  }

  // Runs runs of pieces until none is left to take.
  void Take() {
    std::size_t first = next.load(std::memory_order_relaxed);
    while (first < units) {
      const std::size_t run = std::max<std::size_t>(1, (units - first) / (2 * parties));
      if (!next.compare_exchange_weak(first, first + run, std::memory_order_relaxed)) continue;
      (*body)(Start(first), Start(first + run));
      if (done.fetch_add(run, std::memory_order_acq_rel) + run == units) {
        std::lock_guard<FastMutex> hold(lock);
        ended.notify_all();
      }
      first = next.load(std::memory_order_relaxed);
    }
  }

  // Returns when every piece has ended, wherever it ran.
  void Wait() {
    auto over = [this] { return done.load(std::memory_order_acquire) == units; };
    if (LookAMoment(over)) return;
    std::unique_lock<FastMutex> hold(lock);
    ended.wait(hold, over);
  }
};

}  // namespace

int ParallelThreads() { return RequestedThreads().value_or(Cores()); }

void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body) {
  if (count == 0) return;
  grain = std::max<std::size_t>(grain, 1);
  const int threads = count <= grain ? 1 : ThePool().Threads();
  if (threads == 1) {
    body(0, count);
    return;
  }
  auto loop = std::make_shared<Loop>();
  loop->count = count;
  loop->units = (count + grain - 1) / grain;
  loop->parties = std::min<std::size_t>(static_cast<std::size_t>(threads), loop->units);
  loop->body = &body;
  ThePool().Post(static_cast<int>(loop->parties) - 1, [loop] { loop->Take(); });
  loop->Take();
  // A ticket run later finds nothing left and never touches `body`.
  loop->Wait();
}

struct ThreadLimit::Control {
  explicit Control(int most) : threads(most) { ThePool().AddLimit(threads); }
  ~Control() { ThePool().RemoveLimit(threads); }
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  int threads;
};

ThreadLimit::ThreadLimit(int spare) {
  if (auto threads = RequestedThreads()) {
    control_ = std::make_unique<Control>(*threads);
    return;
  }
  const int cores = Cores();
  if (spare > 0 && cores >= 4) control_ = std::make_unique<Control>(std::max(1, cores - spare));
}

ThreadLimit::~ThreadLimit() = default;

// The tasks not yet begun stay here, so Wait can run them itself when no worker comes.
struct BackgroundTasks::Group {
  struct State {
    FastMutex lock;
    FastCondition ended;
    std::deque<std::function<void()>> waiting;
    int running = 0;

    // Runs the oldest task not yet begun; false when there is none.
    bool RunOne() {
      std::unique_lock<FastMutex> hold(lock);
      if (waiting.empty()) return false;
      std::function<void()> task = std::move(waiting.front());
      waiting.pop_front();
      ++running;
      hold.unlock();
      task();
      task = nullptr;
      hold.lock();
      if (--running == 0 && waiting.empty()) ended.notify_all();
      return true;
    }
  };
  std::shared_ptr<State> state = std::make_shared<State>();
};

BackgroundTasks::BackgroundTasks() : group_(std::make_unique<Group>()) {}

BackgroundTasks::~BackgroundTasks() { Wait(); }

void BackgroundTasks::Run(std::function<void()> task) {
  const std::shared_ptr<Group::State>& state = group_->state;
  {
    std::lock_guard<FastMutex> hold(state->lock);
    state->waiting.push_back(std::move(task));
  }
  if (ThePool().Threads() > 1) ThePool().Post(1, [state] { state->RunOne(); });
}

void BackgroundTasks::Wait() {
  Group::State& state = *group_->state;
  while (state.RunOne()) {
  }
  std::unique_lock<FastMutex> hold(state.lock);
  state.ended.wait(hold, [&] { return state.running == 0 && state.waiting.empty(); });
}

}  // namespace platform
