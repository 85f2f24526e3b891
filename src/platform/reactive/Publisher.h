// Publisher<T>: a type-erased source of values. Subscribing hands it a callback and returns the
// Cancellable that ends the subscription; what a new subscriber receives at once depends on the
// source (a Published delivers its current value, a PassthroughSubject nothing, a tick
// publisher its first tick one period later). Publishers are cheap values: copying one copies the
// recipe, not the subscriptions. A derived publisher (map, filter, combineLatest) holds its
// sources; a source sees its subscribers only through their Cancellables.
//
// Thread: the source's (the main queue in the app); callbacks run where the source delivers.
// A callback may cancel its own or another subscription, subscribe, or send to the source again
// while it runs (see Published and PassthroughSubject for the order that follows).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/reactive/Cancellable.h"

namespace tarn {

template <class T>
class Published;

template <class T>
class Publisher {
 public:
  using Output = T;
  using Receive = std::function<void(const T&)>;
  using SubscribeFunction = std::function<Cancellable(Receive)>;

  /// A publisher that never delivers.
  Publisher() = default;
  /// A publisher whose subscriptions `subscribe` makes.
  explicit Publisher(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

  /// Subscribes `receive`; the subscription lasts as long as the returned Cancellable.
  [[nodiscard]] Cancellable subscribe(Receive receive) const {
    if (!subscribe_ || !receive) return Cancellable();
    return subscribe_(std::move(receive));
  }
  /// The same as subscribe().
  [[nodiscard]] Cancellable sink(Receive receive) const { return subscribe(std::move(receive)); }

  /// Assigns every delivered value to `target` (which publishes it). The subscription holds the
  /// target weakly: once the target is destroyed, values are dropped. Defined in Published.h.
  [[nodiscard]] Cancellable assign(Published<T>& target) const;

  /// A publisher of transform(value) for every value delivered here.
  template <class F>
  auto map(F transform) const {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    return Publisher<U>([source = *this, transform = std::move(transform)](
                            typename Publisher<U>::Receive receive) {
      return source.subscribe(
          [transform, receive = std::move(receive)](const T& value) mutable {
            receive(transform(value));
          });
    });
  }

  /// A publisher of the delivered values for which predicate(value) is true.
  template <class P>
  Publisher<T> filter(P predicate) const {
    return Publisher<T>([source = *this, predicate = std::move(predicate)](Receive receive) {
      return source.subscribe([predicate, receive = std::move(receive)](const T& value) mutable {
        if (predicate(value)) receive(value);
      });
    });
  }

 private:
  SubscribeFunction subscribe_;
};

}  // namespace tarn
