// Shared by the practice screen's tests: the virtual main loop (at midday, so today has room on
// both sides), a log capture, the process's container over an in-memory store with the
// metronome on the offline device, the one item the store makes on first launch, and a practice
// screen model whose clock ticks on the virtual loop and whose beeps are recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ExerciseSettingsStorage.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "platform/reactive/TickPublisher.h"
#include "practice/PracticeViewModel.h"
#include "services/Singletons.h"

namespace tarn::testing {

class PracticeFixture : public ::testing::Test {
 protected:
  static constexpr double kMidday = 12 * 3600.0;

  PracticeFixture() { loop_.setJobLimit(100000); }

  PracticeViewModel::Services services() {
    return {[this] { return tickPublisher(tickPeriod_); }, [this](int index) { beeps_.push_back(index); }};
  }
  std::shared_ptr<PracticeViewModel> open() { return open(item_); }
  std::shared_ptr<PracticeViewModel> open(const Exercise& item) {
    return PracticeViewModel::make(*singletons_, item, services());
  }

  /// The item's stored settings record, if any.
  std::optional<ExerciseSettings> storedSettings() const { return exerciseSettings(*defaults_, item_); }
  void storeSettings(const ExerciseSettings& settings) { setExerciseSettings(*defaults_, settings, item_); }

  /// Moves virtual time on by whole ticks of the practice clock.
  void tick(int count = 1) { loop_.advance(tickPeriod_ * count); }

  std::size_t linesEqualTo(const std::string& line) const {
    const auto lines = log_.consoleLines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  /// The console lines that start with `prefix`, in order.
  std::vector<std::string> linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : log_.consoleLines())
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

  VirtualMainLoop loop_{VirtualMainLoop::kDefaultStart + kMidday};
  LogCapture log_;
  std::shared_ptr<UserDefaults> defaults_ = std::make_shared<UserDefaultsMemory>();
  std::unique_ptr<Singletons> singletons_ =
      Singletons::make(defaults_, {&loop_.virtualClock(), audio::OutputChoice::Offline});
  Exercise item_ = singletons_->exercises()->items().front();
  double tickPeriod_ = 1.0;
  std::vector<int> beeps_;
};

}  // namespace tarn::testing
