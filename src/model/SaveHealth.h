// SaveHealth: whether the user's changes are on disk, as an observable value for the window (the
// root view shows an alert while saving fails). It watches the user-defaults store (see
// UserDefaults.h: a write the disk refuses stays in memory and is tried again with the next
// write); while changes are unsaved it also tries again every kRetrySeconds on the main queue, so
// that they reach the disk as soon as it takes them, even when the user changes nothing more.
// The state also counts the writes of new changes that were refused (its own retries are not
// counted), so that the window can tell the user again after each change that could not be saved.
//
// Built once, by the process's container of stores, before any store writes. Main thread; the
// timer needs an installed main loop (it is started only once a write has failed).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/defaults/SaveFailure.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Timer.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class SaveHealth final : public ObservableObject {
 public:
  static constexpr double kRetrySeconds = 2.0;

  struct State {
    /// Why saving fails, while some change is kept in memory only; none while all is saved.
    std::optional<SaveFailure> failure;
    /// Writes of new changes refused so far, over the program's life.
    std::uint64_t refusedWrites = 0;
    friend bool operator==(const State&, const State&) = default;
  };

  /// Watches `userDefaults` from now on (its one health observer). Requires: not null.
  explicit SaveHealth(std::shared_ptr<UserDefaults> userDefaults);
  ~SaveHealth() override;
  SaveHealth(const SaveHealth&) = delete;
  SaveHealth& operator=(const SaveHealth&) = delete;

  const State& state() const { return state_.get(); }
  Publisher<State> statePublisher() const { return state_.publisher(); }

  /// For the end of the program: tries once more to save what is kept in memory. None when all
  /// is saved; else what to tell the user ("2 change(s) could not be saved: database or disk is
  /// full").
  std::optional<std::string> saveBeforeExit();

 private:
  void update();
  void retry();

  std::shared_ptr<UserDefaults> userDefaults_;
  bool isRetrying_ = false;
  Published<State> state_{this};
  Timer retry_;
};

}  // namespace tarn
