/*
 * Builds event lists over a shared immutable block, either whole or through a selection of
 * positions, and compares and hashes them by their events. A Picker gathers block positions, and
 * its take() turns them into a list on the same block, so picking from a selection never nests
 * selections.
 */
#include "model/EventList.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "model/DateFormats.h"

namespace tarn {

EventList::EventList(std::vector<HistoryEvent> events) {
  // An empty list keeps no block, so its pointers stay null.
  if (events.empty()) return;
  assert(events.size() < std::numeric_limits<std::uint32_t>::max() && "too many events for one block");
  block_ = std::make_shared<const std::vector<HistoryEvent>>(std::move(events));
  // The pointer is read after the move, from the vector that block_ keeps alive; copies of the
  // list can share it because that vector never changes.
  events_ = block_->data();
  size_ = block_->size();
}

EventList::EventList(std::shared_ptr<const std::vector<HistoryEvent>> block,
                     std::shared_ptr<const std::vector<std::uint32_t>> selection)
    : block_(std::move(block)), selection_(std::move(selection)) {
  assert(block_ && "a selection of no block");
  events_ = block_->data();
  if (selection_) {
    positions_ = selection_->data();
    size_ = selection_->size();
  } else {
    size_ = block_->size();
  }
}

EventList EventList::Picker::take() {
  std::vector<std::uint32_t> positions = std::move(positions_);
  positions_.clear();
  // This return must precede the size check below: a picker on an empty list has no block to ask.
  if (positions.empty()) return EventList();
  // The whole block in its order needs no positions.
  if (positions.size() == from_.block_->size()) {
    bool isWholeBlock = true;
    for (std::size_t index = 0; index < positions.size() && isWholeBlock; ++index) {
      // In a block of three, picks 0, 1, 2 pass and drop the positions; picks 2, 1, 0 fail at
      // index 0 and keep them.
      isWholeBlock = positions[index] == index;
    }
    if (isWholeBlock) return EventList(from_.block_, nullptr);
  }
  return EventList(from_.block_, std::make_shared<const std::vector<std::uint32_t>>(std::move(positions)));
}

bool operator==(const EventList& a, const EventList& b) {
  if (a.isSameListAs(b)) return true;
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const EventList& a, const std::vector<HistoryEvent>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::int64_t totalPracticeTime(const EventList& events) { return totalPracticeMinutes(events); }

}  // namespace tarn

std::size_t std::hash<tarn::EventList>::operator()(const tarn::EventList& events) const noexcept {
  // Starting from the size and mixing in list order, it ignores how the list is stored, so a
  // selection hashes like a separate block of equal events.
  std::size_t seed = events.size();
  for (const tarn::HistoryEvent& event : events) {
    seed ^= std::hash<tarn::HistoryEvent>()(event) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}
