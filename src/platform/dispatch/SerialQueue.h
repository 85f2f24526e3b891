// SerialQueue: a queue that runs its jobs one at a time, in order, on a thread of its own (the
// metronome's "Metronome" queue, the history store's "History" queue). Owners hold it by value
// or unique_ptr; work posted to it that reaches its owner captures the owner weakly.
//
// Built while a VirtualMainLoop is alive, the queue is virtual for its whole life: no thread; its
// jobs run inside the loop's drain() and advance(), on virtual time, and sync() runs inline after
// the queue's jobs already due (see VirtualMainLoop.h). Built with no virtual loop, it starts its
// thread at once. Deadlines count the clock that answers clock().
//
// sync() into the queue from one of its own jobs is refused loudly (see Queue::sync).
// Destruction discards the jobs that have not started and waits for the job in progress (unless
// it is that job destroying the queue; then the thread finishes the job and exits on its own).
// Throwing jobs: see Queue.h.
#pragma once

#include <memory>
#include <string>

#include "platform/dispatch/Queue.h"

namespace tarn {

namespace dispatch_detail {
struct SerialCore;
}

class SerialQueue final : public Queue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue() override;
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const override { return label_; }
  void async(Job job) override;
  void asyncAfter(double seconds, Job job) override;
  void asyncAt(double monotonicSeconds, Job job) override;
  SyncResult sync(Job job) override;
  bool isCurrent() const override;
  const Clock& clock() const override;

  /// True when the queue runs on a VirtualMainLoop's schedule instead of a thread.
  bool isVirtual() const;

 private:
  std::string label_;
  std::shared_ptr<dispatch_detail::SerialCore> core_;
};

}  // namespace tarn
