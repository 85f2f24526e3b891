// ObservableObject: the base of stores and view models whose views must learn of every change.
// Its will-change signal fires before each change of one of its Published properties (built
// with `Published<T> name_{this, initial};`), on every assignment, also of an equal value, and
// whenever the object calls sendObjectWillChange() itself for state it does not publish. Each
// signal also notes a change with ChangeTracker. Main queue; not copyable.
#pragma once

#include <variant>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ChangeTracker.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

class ObservableObject {
 public:
  /// The signal carries no value.
  using WillChange = std::monostate;

  ObservableObject(const ObservableObject&) = delete;
  ObservableObject& operator=(const ObservableObject&) = delete;

  /// Fires before every change (see above). A new subscriber receives nothing at once.
  Publisher<WillChange> objectWillChange() const { return willChange_.publisher(); }
  /// Announces a change about to be made; notes it with ChangeTracker.
  void sendObjectWillChange() {
    ChangeTracker::noteChange();
    willChange_.send(WillChange{});
  }

 protected:
  ObservableObject() = default;
  virtual ~ObservableObject() = default;

 private:
  PassthroughSubject<WillChange> willChange_;
};

}  // namespace tarn
