// EventSink: where the page server hands the user's events (a tap, a typed text, a chosen menu
// entry) to the program. The server has checked the request's safety and that the body is one JSON
// object; the shape of the event itself is the sink's to check. The program's sink posts the event
// to the main queue; tests use a sink of their own. The page also reports the colour scheme the
// system is in, which is not an event of the tree.
//
// The seam is asynchronous: the server hands over the event with a completion that sends the
// answer, and goes on serving other connections. A sink never blocks the calling thread (one
// thread serves every connection); it calls the completion when its answer is ready.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/ColorScheme.h"

namespace tarn::web {

struct EventOutcome {
  enum class Kind {
    Applied,   // handled (or ignored as stale); `version` is the tree's version once the event and its rebuild ran
    Rejected,  // malformed: nothing changed; the server answers 400 with `error`
  };
  Kind kind = Kind::Applied;
  std::uint64_t version = 0;
  std::string error;
  /// The main queue's work for an applied event (its job: the handler and the rebuild after
  /// it), in milliseconds, when the sink measured it; the answer names it in a Server-Timing
  /// header, for measurements in the page.
  std::optional<double> mainQueueMs;
};

class EventSink {
 public:
  using Reply = std::function<void(EventOutcome)>;

  virtual ~EventSink() = default;

  /// Called on the server's thread, once per POSTed event; returns without waiting for the
  /// program. Must call `reply` exactly once, on any thread, before or after returning (a
  /// malformed event is answered at once, an applied one later). The server waits a bounded time
  /// for the reply and answers 503 without it; a reply after that, or after the server stopped,
  /// is dropped.
  virtual void deliver(nlohmann::json event, Reply reply) = 0;

  /// Called on the server's thread when the page reports the system's colour scheme (at load and
  /// whenever it changes), so that the program resolves its colours for it. Never blocks.
  virtual void setColorScheme(ui::ColorScheme scheme) = 0;
};

}  // namespace tarn::web
