// BetaFinishedViewModel: holds the full-data export of the process's stores for a screen that
// offers it. It gathers the DataDump once, when built, and keeps that snapshot; later changes of
// the stores do not reach it. No screen builds one yet.
//
// Main thread (gathering reads the stores and may migrate legacy settings keys).
#pragma once

#include "model/DataDump.h"
#include "platform/reactive/ObservableObject.h"
#include "services/SingletonsAccessor.h"

namespace tarn {

class BetaFinishedViewModel final : public ObservableObject, public SingletonsAccessor {
 public:
  /// Keeps `singletons` and gathers the data from its stores.
  /// Requires: `singletons` outlives the view model.
  explicit BetaFinishedViewModel(const Singletons& singletons);

  const Singletons& singletons() const override { return singletons_; }
  /// The gathered value.
  const DataDump& data() const { return data_; }

 private:
  const Singletons& singletons_;
  DataDump data_;
};

}  // namespace tarn
