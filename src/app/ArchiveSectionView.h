// ArchiveSectionView: the practice list's archive section: a collapsible section (starting
// collapsed) under the tappable "Archive" header, one row per model row (filtered, sorted by
// name), each a link to the archived item's practice screen (no session) showing its name, with
// two trailing swipe actions, "unarchive" (run by a full swipe) and "delete". The expanded flag is
// view state of this section: an archive that empties and fills again starts collapsed.
// Main thread.
#pragma once

#include "app/PracticeListArchiveSection.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ArchiveSectionView {
  PracticeListArchiveSection viewModel;

  /// A component "ArchiveSection".
  ui::Node body() const;
};

}  // namespace tarn
