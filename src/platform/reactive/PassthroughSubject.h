// PassthroughSubject<T>: a publisher that the owner feeds by hand with send(). It keeps no value:
// a new subscriber receives only what is sent after it subscribed. Re-entrant sends and
// subscribing or cancelling during delivery follow SubscriberList.h (values are delivered to
// everyone in the order sent). One thread; not copyable or movable; its publishers hold it
// weakly.
#pragma once

#include <memory>
#include <utility>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Publisher.h"
#include "platform/reactive/SubscriberList.h"

namespace tarn {

template <class T>
class PassthroughSubject {
 public:
  using Receive = std::function<void(const T&)>;

  PassthroughSubject() = default;
  PassthroughSubject(const PassthroughSubject&) = delete;
  PassthroughSubject& operator=(const PassthroughSubject&) = delete;

  /// Delivers `value` to every current subscriber, in subscription order.
  void send(T value) {
    auto list = list_;  // a subscriber may destroy this subject
    list->send(std::move(value));
  }

  Publisher<T> publisher() const {
    std::weak_ptr<List> weak = list_;
    return Publisher<T>([weak](Receive receive) {
      auto list = weak.lock();
      return list ? list->add(std::move(receive), nullptr) : Cancellable();
    });
  }
  [[nodiscard]] Cancellable sink(Receive receive) const {
    return list_->add(std::move(receive), nullptr);
  }

  std::size_t subscriberCount() const { return list_->subscriberCount(); }

 private:
  using List = reactive_detail::SubscriberList<T>;
  std::shared_ptr<List> list_ = std::make_shared<List>();
};

}  // namespace tarn
