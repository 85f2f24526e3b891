// EventList: a list of history events that copies in constant time. The events live in one
// immutable block shared by every copy, and a list that a query answers is a selection of a
// block (the positions of its events, shared too) instead of copies of the events and their
// names. The history holds its whole list this way, every query answers with a selection of it,
// and the statistics keep their buckets as selections: neither a query nor a copy of its answer
// copies an event.
//
// A list never changes once made; a change of the history makes a new block. A selection keeps
// its block alive, so an answer stays valid, and shows the events as they were, after the
// history changed. Equality compares the events in order, as std::vector<HistoryEvent> does
// (HistoryEvent's ==), and answers at once for two copies of one list.
//
// Any thread: nothing changes after construction, so copies on different threads share only
// immutable data and atomic reference counts. Positions are 32-bit: a block holds fewer than
// 2^32 events (asserted).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "model/HistoryEvent.h"

namespace tarn {

class EventList {
 public:
  using value_type = HistoryEvent;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = const HistoryEvent&;
  using const_reference = const HistoryEvent&;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = HistoryEvent;
    using difference_type = std::ptrdiff_t;
    using pointer = const HistoryEvent*;
    using reference = const HistoryEvent&;

    const_iterator() = default;
    reference operator*() const { return positions_ ? events_[positions_[at_]] : events_[at_]; }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type offset) const { return *(*this + offset); }
    const_iterator& operator++() { ++at_; return *this; }
    const_iterator operator++(int) { const_iterator was = *this; ++at_; return was; }
    const_iterator& operator--() { --at_; return *this; }
    const_iterator operator--(int) { const_iterator was = *this; --at_; return was; }
    const_iterator& operator+=(difference_type offset) { at_ += offset; return *this; }
    const_iterator& operator-=(difference_type offset) { at_ -= offset; return *this; }
    friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
    friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
    friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.at_ - b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }

   private:
    friend class EventList;
    const_iterator(const HistoryEvent* events, const std::uint32_t* positions, difference_type at)
        : events_(events), positions_(positions), at_(at) {}
    const HistoryEvent* events_ = nullptr;
    const std::uint32_t* positions_ = nullptr;
    difference_type at_ = 0;
  };
  using iterator = const_iterator;

  /// Picks events of one list, in any order, into a selection of that list's block: what the
  /// queries build their answers with. Positions are positions of the picked-from list.
  class Picker {
   public:
    explicit Picker(const EventList& from) : from_(from) {}
    void reserve(std::size_t count) { positions_.reserve(count); }
    /// Requires: `position` < the picked-from list's size.
    void add(std::size_t position) {
      assert(position < from_.size() && "picked a position outside the list");
      positions_.push_back(from_.positions_ != nullptr ? from_.positions_[position]
                                                       : static_cast<std::uint32_t>(position));
    }
    std::size_t size() const { return positions_.size(); }
    bool empty() const { return positions_.empty(); }
    /// The picked events, in the order added; the picker is empty afterwards.
    EventList take();

   private:
    const EventList& from_;
    std::vector<std::uint32_t> positions_;
  };

  /// The empty list.
  EventList() = default;
  /// A list of its own of `events` (moved into a new block).
  EventList(std::vector<HistoryEvent> events);  // NOLINT(google-explicit-constructor): a list is its events
  EventList(std::initializer_list<HistoryEvent> events) : EventList(std::vector<HistoryEvent>(events)) {}

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const HistoryEvent& operator[](std::size_t index) const {
    assert(index < size_ && "EventList index out of range");
    return positions_ != nullptr ? events_[positions_[index]] : events_[index];
  }
  const HistoryEvent& front() const { return (*this)[0]; }
  const HistoryEvent& back() const { return (*this)[size_ - 1]; }
  const_iterator begin() const { return const_iterator(events_, positions_, 0); }
  const_iterator end() const { return const_iterator(events_, positions_, static_cast<difference_type>(size_)); }

  /// The events as a vector of copies (for callers that change them).
  std::vector<HistoryEvent> toVector() const { return std::vector<HistoryEvent>(begin(), end()); }

  /// True when both are copies of one list (the same selection of the same block), which
  /// implies that they are equal.
  bool isSameListAs(const EventList& other) const {
    return block_ == other.block_ && selection_ == other.selection_ && size_ == other.size_;
  }

  friend bool operator==(const EventList& a, const EventList& b);
  friend bool operator==(const EventList& a, const std::vector<HistoryEvent>& b);

 private:
  EventList(std::shared_ptr<const std::vector<HistoryEvent>> block,
            std::shared_ptr<const std::vector<std::uint32_t>> selection);

  std::shared_ptr<const std::vector<HistoryEvent>> block_;
  // The positions in the block, in list order; null: the whole block in its order.
  std::shared_ptr<const std::vector<std::uint32_t>> selection_;
  // Read through on every access: the block's events, the selection's positions, the length.
  const HistoryEvent* events_ = nullptr;
  const std::uint32_t* positions_ = nullptr;
  std::size_t size_ = 0;
};

/// The sum of the events' minutes, 0 for none; saturates at the ends of the int64 range.
std::int64_t totalPracticeTime(const EventList& events);

}  // namespace tarn

template <>
struct std::hash<tarn::EventList> {
  /// Agrees with ==: the events' hashes in order.
  std::size_t operator()(const tarn::EventList& events) const noexcept;
};
