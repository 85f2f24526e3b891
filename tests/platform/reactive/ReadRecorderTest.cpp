/*
 * Checks which change sources a ReadRecorder collects while published values are read. readsOf
 * runs one callable under its own recorder and returns what that recorder took. The test first
 * learns the sources of single reads this way, then uses them as the expected results for nested
 * and paused recording.
 */
#include "platform/reactive/ReadRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {
namespace {

class Model : public ObservableObject {
 public:
  Published<int> count{this, 0};
  Published<int> total{this, 0};
};

using Sources = std::vector<ChangeTracker::Source>;

Sources sorted(Sources sources) {
  std::sort(sources.begin(), sources.end());
  return sources;
}

template <class Read>
Sources readsOf(const Read& read) {
  ReadRecorder recorder;
  read();
  return recorder.takeReads();
}

TEST(ReadRecorder, APropertyReadNamesThePropertyAndItsOwnerAndNestedReadsStayInside) {
  Model model;
  Published<int> loose{0};
  const ChangeTracker::Source owner = model.changeSource();
  const Sources looseReads = readsOf([&] { (void)loose.get(); });
  ASSERT_EQ(looseReads.size(), 1u) << "a property without an owner is its own source only";
  Sources countReads = readsOf([&] { (void)model.count.get(); });
  ASSERT_EQ(countReads.size(), 2u) << "a property and its owner's unpublished state";
  ASSERT_NE(std::find(countReads.begin(), countReads.end(), owner), countReads.end());
  // The order of the two sources is not assumed: whichever is not the owner must be the property's
  // own.
  const ChangeTracker::Source count = countReads[0] == owner ? countReads[1] : countReads[0];

  ReadRecorder outer;
  (void)model.count.get();
  (void)model.count.get();
  {
    ReadRecorder inner;
    (void)loose.get();
    EXPECT_EQ(inner.takeReads(), looseReads);
  }
  {
    ReadRecorder::Pause pause;
    (void)model.total.get();
  }
  // Only the expected side is sorted, so the comparison also requires takeReads to return its
  // sources in ascending order.
  EXPECT_EQ(outer.takeReads(), sorted({count, owner})) << "one each: not the inner recorder's, not the paused read";
  EXPECT_TRUE(outer.takeReads().empty()) << "taking empties it";
  EXPECT_EQ(readsOf([&] { (void)model.total.get(); }).size(), 2u);
}

}  // namespace
}  // namespace tarn
