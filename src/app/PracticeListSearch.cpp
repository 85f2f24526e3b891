/*
 * Lower-cases the search text once, at construction, so that matches() only has to lower-case the
 * name it tests.
 */
#include "app/PracticeListSearch.h"

#include "platform/foundation/Text.h"

namespace tarn {

PracticeListSearch::PracticeListSearch(std::string_view searchBarText) : needle_(text::lowercased(searchBarText)) {}

bool PracticeListSearch::matches(std::string_view name) const {
  return needle_.empty() || text::contains(text::lowercased(name), needle_);
}

}  // namespace tarn
