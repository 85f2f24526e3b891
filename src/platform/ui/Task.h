// Task: work that a view starts when it appears and that is cancelled when it disappears
// (Node::task). The work is a C++20 coroutine that may wait on the main queue's clock:
//
//     .task([weak](ui::TaskContext& context) -> ui::Task {
//         co_await context.sleep(0.1);   // virtual time under a VirtualMainLoop
//         if (auto self = weak.lock()) self->open();
//     })
//
// The body runs on the main queue; it starts inside the Host's appear step and resumes from
// main-queue jobs. Cancelling (the view disappeared) wakes a pending sleep at once, from a main-
// queue job, with SleepResult::Cancelled; the body decides whether to go on (isCancelled()).
// A sleep begun after cancellation returns Cancelled without waiting. An exception escaping the
// body is logged ("ui: task threw: ...") and ends the task.
// The TaskContext and the body's captures live until the body has finished.
// UNSUPPORTED: awaiting anything but TaskContext::sleep.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace tarn::ui {

class Task {
 public:
  struct promise_type {
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool isDone() const { return !handle_ || handle_.done(); }
  /// Runs the body until its next suspension. Requires: not done.
  void resume();

 private:
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

enum class SleepResult { Slept, Cancelled };

class TaskContext;
using TaskBody = std::function<Task(TaskContext&)>;

/// The handle a running task's body gets. Main thread.
class TaskContext {
 public:
  class SleepAwaiter {
   public:
    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    SleepResult await_resume() const;

   private:
    friend class TaskContext;
    SleepAwaiter(TaskContext& context, double seconds) : context_(context), seconds_(seconds) {}
    TaskContext& context_;
    double seconds_;
  };

  bool isCancelled() const;
  /// Waits `seconds` on the main queue's clock, or until the task is cancelled.
  SleepAwaiter sleep(double seconds) { return SleepAwaiter(*this, seconds); }

 private:
  friend class TaskRun;
  explicit TaskContext(class TaskRun& run) : run_(run) {}
  class TaskRun& run_;
};

/// One started task: its body, context and coroutine. The Host keeps it while the view is
/// displayed and cancels it on disappearance; a pending wake-up keeps it alive until the body
/// has seen the cancellation. Main thread.
class TaskRun : public std::enable_shared_from_this<TaskRun> {
 public:
  /// Starts `body` at once (it runs to its first suspension before this returns).
  static std::shared_ptr<TaskRun> start(TaskBody body);
  ~TaskRun();
  TaskRun(const TaskRun&) = delete;
  TaskRun& operator=(const TaskRun&) = delete;

  /// Marks the task cancelled and wakes a pending sleep from a main-queue job. Twice is harmless.
  void cancel();
  bool isCancelled() const { return isCancelled_; }
  bool isDone() const { return task_.isDone(); }

 private:
  friend class TaskContext;
  struct Private {};

 public:
  explicit TaskRun(Private) : context_(*this) {}

 private:
  void sleep(double seconds, std::coroutine_handle<> handle);
  void wake(SleepResult result);

  TaskBody body_;
  TaskContext context_;
  Task task_;
  bool isCancelled_ = false;
  SleepResult lastSleep_ = SleepResult::Slept;
  std::coroutine_handle<> waiting_;
  std::shared_ptr<void> timer_;  // the pending sleep's Timer
};

}  // namespace tarn::ui
