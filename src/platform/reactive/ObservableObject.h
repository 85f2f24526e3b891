// ObservableObject: the base of stores and view models whose views must learn of every change.
// Its will-change signal fires before each change of one of its Published properties (built
// with `Published<T> name_{this, initial};`), on every assignment, also of an equal value, and
// whenever the object calls sendObjectWillChange() itself for state it does not publish.
//
// What views depend on (ChangeTracker): a property's assignment changes that property's source;
// sendObjectWillChange() changes the object's own source, which every read of one of its
// properties also reads, so a view that read anything of the object rebuilds after it. Main
// queue; not copyable.
#pragma once

#include <variant>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ChangeTracker.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

namespace reactive_detail {
template <class T>
class PublishedCore;
}

class ObservableObject {
 public:
  /// The signal carries no value.
  using WillChange = std::monostate;

  ObservableObject(const ObservableObject&) = delete;
  ObservableObject& operator=(const ObservableObject&) = delete;

  /// Fires before every change (see above). A new subscriber receives nothing at once.
  Publisher<WillChange> objectWillChange() const { return willChange_.publisher(); }
  /// Announces a change of state the object does not publish: every view that read one of
  /// its properties counts as changed.
  void sendObjectWillChange() {
    ChangeTracker::noteChange(source_);
    willChange_.send(WillChange{});
  }
  /// The source of the object's unpublished state (see above).
  ChangeTracker::Source changeSource() const { return source_; }

 protected:
  ObservableObject() = default;
  virtual ~ObservableObject() = default;

 private:
  template <class T>
  friend class reactive_detail::PublishedCore;

  /// A property of this object is about to change; the property notes its own source.
  void sendPropertyWillChange() { willChange_.send(WillChange{}); }

  PassthroughSubject<WillChange> willChange_;
  ChangeTracker::Source source_ = ChangeTracker::newSource();
};

}  // namespace tarn
