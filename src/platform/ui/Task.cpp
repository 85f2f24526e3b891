#include "platform/ui/Task.h"

#include <exception>
#include <string>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace tarn::ui {

void Task::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& error) {
    log::console(std::string("ui: task threw: ") + error.what());
  } catch (...) {
    log::console("ui: task threw");
  }
}

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

void Task::resume() {
  if (handle_ && !handle_.done()) handle_.resume();
}

bool TaskContext::isCancelled() const { return run_.isCancelled(); }

bool TaskContext::SleepAwaiter::await_ready() const { return context_.run_.isCancelled(); }

void TaskContext::SleepAwaiter::await_suspend(std::coroutine_handle<> handle) {
  context_.run_.sleep(seconds_, handle);
}

SleepResult TaskContext::SleepAwaiter::await_resume() const {
  return context_.run_.isCancelled() ? SleepResult::Cancelled : context_.run_.lastSleep_;
}

std::shared_ptr<TaskRun> TaskRun::start(TaskBody body) {
  auto run = std::make_shared<TaskRun>(Private{});
  run->body_ = std::move(body);
  // The body object stays in the run, so a lambda's captures outlive the coroutine using them.
  run->task_ = run->body_(run->context_);
  run->task_.resume();
  return run;
}

TaskRun::~TaskRun() = default;

void TaskRun::sleep(double seconds, std::coroutine_handle<> handle) {
  waiting_ = handle;
  // The timer holds the run weakly: a run nobody keeps (cancelled and woken) must not stay alive.
  auto timer = std::make_shared<Timer>(mainQueue().scheduleAfter(
      seconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->wake(SleepResult::Slept);
      }));
  timer_ = timer;
}

void TaskRun::wake(SleepResult result) {
  if (!waiting_) return;
  auto handle = std::exchange(waiting_, nullptr);
  timer_.reset();
  lastSleep_ = result;
  handle.resume();
}

void TaskRun::cancel() {
  if (isCancelled_) return;
  isCancelled_ = true;
  if (!waiting_) return;
  timer_.reset();
  // Wake from a main-queue job; the job keeps the run alive until the body has gone on.
  mainQueue().async([self = shared_from_this()] { self->wake(SleepResult::Cancelled); });
}

}  // namespace tarn::ui
