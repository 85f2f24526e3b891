/*
 * Gathers the stores during construction; data_ is filled from the constructor's parameter, not
 * from the singletons_ member.
 */
#include "services/BetaFinishedViewModel.h"

namespace tarn {

BetaFinishedViewModel::BetaFinishedViewModel(const Singletons& singletons)
    : singletons_(singletons),
      data_(DataDump::gather(*singletons.exercises(), *singletons.history(), singletons.notes(),
                             *singletons.userDefaults())) {}

}  // namespace tarn
