/*
 * Folds today's sessions into rows, filters those by the search text and titles what is left.
 * todaysRows() is the first step and works on the whole day; make() then takes its result through
 * filterRows() and makeTitle(). Folding before filtering keeps a row's position, and with it its
 * identity, independent of the search text.
 */
#include "app/PracticeListDailyLogSection.h"

#include <utility>

#include "app/PracticeListSearch.h"
#include "model/DateFormats.h"
#include "model/DateFormatters.h"
#include "model/DurationFormatters.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {

std::string PracticeListDailyLogSection::Identity::text() const {
  return std::to_string(position) + "/" + std::to_string(firstSessionDate.secondsSinceReferenceDate) + "/" +
         exerciseId.string();
}

Destinations::FromPracticeList PracticeListDailyLogSection::Row::destination() const {
  return Destinations::FromPracticeList::practice(session.exercise, session);
}

std::string PracticeListDailyLogSection::Row::formattedDuration() const {
  return positionalTimeString(static_cast<double>(session.seconds));
}

ButtonModel PracticeListDailyLogSection::Row::archiveButton() const {
  return ButtonModel{"archive", [onArchive = onArchive, session = session] {
                       if (onArchive) onArchive(session);
                     },
                     Assets::Image::archiveBox};
}

std::vector<PracticeListDailyLogSection::Row> PracticeListDailyLogSection::todaysRows(
    const std::vector<PracticeSession>& sessions, const Clock& clock, const ArchiveAction& onArchive) {
  // Taken once, so every session is compared with the same day even if midnight passes during the
  // loop.
  const Date today = startOfDay(clock.now());
  std::vector<Row> rows;
  for (const PracticeSession& session : sessions) {
    if (startOfDay(session.date) != today) continue;
    // Only the last row can take in a session, which is why A, B, A stays three rows: when the
    // second A arrives, the last row is B. A merge replaces the row's session but leaves position
    // and firstSessionDate alone, since identity() relies on them.
    if (!rows.empty() && rows.back().session.exercise == session.exercise) {
      if (std::optional<PracticeSession> merged = rows.back().session.combined(session, clock)) {
        rows.back().session = std::move(*merged);
        continue;
      }
    }
    // rows.size() is read before the row is added, so it equals the new row's index.
    rows.push_back(Row{onArchive, session, rows.size(), session.date});
  }
  return rows;
}

std::vector<PracticeListDailyLogSection::Row> PracticeListDailyLogSection::filterRows(
    std::vector<Row> rows, const std::string& searchBarText) {
  const PracticeListSearch search(searchBarText);
  if (search.isEmpty()) return rows;
  std::vector<Row> kept;
  for (Row& row : rows) {
    // Kept rows are not renumbered: hiding the middle one of three leaves positions 0 and 2.
    if (search.matches(row.name())) kept.push_back(std::move(row));
  }
  return kept;
}

std::string PracticeListDailyLogSection::makeTitle(const std::vector<Row>& rows, Date now) {
  std::int64_t seconds = 0;
  // Saturating, because overflow of a plain signed sum would be undefined.
  for (const Row& row : rows) seconds = saturatingAdd(seconds, row.session.seconds);
  const std::optional<std::string> total =
      DurationFormatters::hoursMinutesAbbreviated().string(static_cast<double>(seconds));
  return DateFormatters::monthDayYear().string(now) + " " + total.value_or("");
}

std::optional<PracticeListDailyLogSection> PracticeListDailyLogSection::make(std::vector<Row> todaysRows,
                                                                            const std::string& searchBarText,
                                                                            Date now) {
  std::vector<Row> rows = filterRows(std::move(todaysRows), searchBarText);
  if (rows.empty()) return std::nullopt;
  // Made from the filtered rows, so with rows of 300 and 600 seconds and the second hidden, the
  // total covers 300. It has to come before the rows are moved into the section.
  std::string text = makeTitle(rows, now);
  return PracticeListDailyLogSection{std::move(rows), Title{Assets::Image::checkmark, std::move(text)}};
}

}  // namespace tarn
