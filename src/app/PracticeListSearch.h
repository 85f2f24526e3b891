// PracticeListSearch: the practice list's one search rule, shared by its three sections (the
// daily log, the items and the archive): a name matches when it contains the search text, both
// lower-cased (full Unicode lower-casing) and compared in their canonical form, so "scales"
// finds "Scales" and a composed "é" finds a decomposed one. An empty search matches every name.
// A plain value made once per section build; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tarn {

class PracticeListSearch {
 public:
  explicit PracticeListSearch(std::string_view searchBarText);

  bool isEmpty() const { return needle_.empty(); }
  bool matches(std::string_view name) const;

 private:
  std::string needle_;  // the lower-cased search text
};

}  // namespace tarn
