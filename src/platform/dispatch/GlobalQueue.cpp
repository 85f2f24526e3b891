#include "platform/dispatch/GlobalQueue.h"

#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/VirtualMainLoop.h"

namespace tarn {

Queue& globalQueue() {
  if (VirtualMainLoop* loop = VirtualMainLoop::installed()) return loop->globalQueue();
  // Never destroyed: jobs may still be posted while static objects are torn down at exit.
  static SerialQueue* const queue = new SerialQueue("global");
  return *queue;
}

}  // namespace tarn
