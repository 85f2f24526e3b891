// RequestReviewAction: the local stand-in for the app store's rating prompt, the action a screen
// calls to ask the system to show it. There is no app store on this platform, so a request is
// only recorded and written to the console ("RequestReviewAction: rating prompt requested");
// nothing is shown and nothing leaves the machine. Whether a prompt would be shown is the
// store's decision, so callers go on the same way after every call.
// The app puts one in the ui environment; the practice list calls it. Main thread.
#pragma once

#include <cstddef>

namespace tarn {

class RequestReviewAction {
 public:
  RequestReviewAction() = default;
  RequestReviewAction(const RequestReviewAction&) = delete;
  RequestReviewAction& operator=(const RequestReviewAction&) = delete;

  /// Records one request and writes the console line.
  void operator()();
  /// How many requests were made through this action.
  std::size_t requestCount() const { return requestCount_; }

 private:
  std::size_t requestCount_ = 0;
};

}  // namespace tarn
