// PracticeListDailyLogSection: the model of the practice list's daily-log section, today's
// practice: one row per run of neighbouring sessions of one item (A, A, B gives two rows, A, B, A
// three), after the search filter, under a title of today's date and the shown rows' total time.
// The practice list's view model builds a fresh one at every draw (dailyLogSection()); none
// exists when no row is left. A plain value; its callbacks hold the view model weakly.
// Main thread (the formatters are thread-safe, the callbacks are not).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/ButtonModel.h"
#include "kit/TappableSectionHeader.h"
#include "model/PracticeSession.h"
#include "navigation/Destinations.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Uuid.h"

namespace tarn {

struct PracticeListDailyLogSection {
  using Title = TappableSectionHeader::ImageTitle;
  using ArchiveAction = std::function<void(const PracticeSession&)>;

  /// What tells a row from the others for as long as it is shown: its run's position among
  /// today's rows, the start of the run's first session and the item's id. A merged session's
  /// start is "now" minus its length, so the session itself changes at every draw; this does
  /// not, also when a session joins the run or the search hides other rows.
  struct Identity {
    std::size_t position = 0;
    Date firstSessionDate;
    Uuid exerciseId;

    /// "position/seconds since 2001/UUID", the view's identity text.
    std::string text() const;
    friend bool operator==(const Identity&, const Identity&) = default;
  };

  struct Row {
    ArchiveAction onArchive;
    /// The row's session; for a run of sessions of one item, their combination.
    PracticeSession session;
    /// The run's position among today's rows, from 0, before any search filter.
    std::size_t position = 0;
    /// The start of the run's first session.
    Date firstSessionDate;

    Identity identity() const { return Identity{position, firstSessionDate, session.exercise.id}; }
    const std::string& name() const { return session.exercise.name; }
    /// The practice screen of the session's item, carrying the session.
    Destinations::FromPracticeList destination() const;
    /// The session's seconds as clock text ("07:00").
    std::string formattedDuration() const;
    /// ("archive", onArchive with the session, archiveBox).
    ButtonModel archiveButton() const;
  };

  std::vector<Row> rows;
  Title title;

  /// Today's rows: the sessions of `sessions` that started on the calendar day of `clock`'s now,
  /// in order, folded so that a session of the same item (name and id) as the last row's merges
  /// into it (PracticeSession::combined; the earlier session's item and type stay). A pair whose
  /// combination is impossible (stored negative lengths) stays two rows.
  static std::vector<Row> todaysRows(const std::vector<PracticeSession>& sessions, const Clock& clock,
                                     const ArchiveAction& onArchive);
  /// The rows whose item name contains `searchBarText`, both lower-cased and compared in their
  /// canonical form, as the items and the archive are searched; all for an empty text.
  static std::vector<Row> filterRows(std::vector<Row> rows, const std::string& searchBarText);
  /// `now` as "MMM dd yyyy", a blank, and the rows' summed seconds as "2h 5m" (empty when the
  /// formatter gives nothing).
  static std::string makeTitle(const std::vector<Row>& rows, Date now);
  /// The section of `todaysRows` filtered by `searchBarText`; none when no row is left.
  static std::optional<PracticeListDailyLogSection> make(std::vector<Row> todaysRows,
                                                         const std::string& searchBarText, Date now);
};

}  // namespace tarn
