#include "platform/reactive/ChangeObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {
namespace {

class Model : public ObservableObject {
 public:
  Published<int> count{this, 0};
  Published<std::string> title{this, ""};
};

TEST(ChangeObserver, RebuildsOncePerMainJobThatChangedAPublishedValue) {
  VirtualMainLoop loop;
  Model model;
  std::vector<std::string> rebuilds;
  ChangeObserver observer(loop, [&] {
    rebuilds.push_back("count " + std::to_string(model.count.get()) + ", title " +
                       model.title.get());
  });
  loop.async([&] {
    model.count = 1;
    model.count = 2;
    model.title = "x";
  });
  loop.async([] {});                     // changes nothing
  loop.async([&] { model.count = 2; });  // an equal value still counts as a change
  loop.drain();
  // The observer runs after the job, never inside a delivery: it sees the stored values.
  EXPECT_EQ(rebuilds, (std::vector<std::string>{"count 2, title x", "count 2, title x"}));
}

TEST(ChangeObserver, SeesChangesMadeOutsideJobsWhenTheLoopDrains) {
  VirtualMainLoop loop;
  Model model;
  int rebuilds = 0;
  ChangeObserver observer(loop, [&] { ++rebuilds; });
  model.count = 5;  // a test body acting directly, not through a job
  EXPECT_EQ(rebuilds, 0);
  loop.drain();
  EXPECT_EQ(rebuilds, 1);
  loop.drain();
  EXPECT_EQ(rebuilds, 1);
  model.sendObjectWillChange();  // state that is not published counts when announced
  observer.markSeen();
  loop.drain();
  EXPECT_EQ(rebuilds, 1);
}

}  // namespace
}  // namespace tarn
