// SingletonsAccessor: how the main view models (the practice list, the practice screen, the item
// settings, the History tab and the practice-time detail) name the process's container and reach
// each service by a shortcut. A conformer keeps the container in a member `singletons_` and
// answers it from singletons(); every shortcut returns the container's own field, so
// `accessor.history()` is the very store `singletons().history()` is.
//
// Main thread, like the services. The container outlives every conformer (it lives as long as
// the process).
#pragma once

#include <memory>

#include "services/Singletons.h"

namespace tarn {

class SingletonsAccessor {
 public:
  /// The process's container.
  virtual const Singletons& singletons() const = 0;

  const std::shared_ptr<UserDefaults>& userDefaults() const { return singletons().userDefaults(); }
  const std::shared_ptr<History>& history() const { return singletons().history(); }
  Notes notes() const { return singletons().notes(); }
  const std::shared_ptr<DailyLog>& dailyLog() const { return singletons().dailyLog(); }
  const std::shared_ptr<Exercises>& exercises() const { return singletons().exercises(); }
  const std::shared_ptr<Metronome>& metronome() const { return singletons().metronome(); }

 protected:
  SingletonsAccessor() = default;
  virtual ~SingletonsAccessor() = default;
};

}  // namespace tarn
