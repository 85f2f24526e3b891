// combineLatest(a, b) and combineLatest(a, b, c): a publisher of tuples of the latest value of
// each source. It delivers nothing until every source has delivered once; from then on it
// delivers after every value of any source, with the latest of each. Subscribing subscribes to
// the sources in argument order; with sources that deliver at once (Published), a subscriber thus
// receives one tuple at once. Each subscription keeps its own latest values. Thread: the
// sources'.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

namespace reactive_detail {

template <class... Ts>
struct CombineState {
  std::tuple<std::optional<Ts>...> latest;
  std::function<void(const std::tuple<Ts...>&)> receive;

  void emitIfComplete() {
    const bool isComplete = std::apply([](const auto&... v) { return (v.has_value() && ...); },
                                       latest);
    if (!isComplete) return;
    receive(std::apply([](const auto&... v) { return std::tuple<Ts...>(*v...); }, latest));
  }
};

template <class... Ts, std::size_t... I>
Publisher<std::tuple<Ts...>> combineLatestImpl(std::tuple<Publisher<Ts>...> sources,
                                               std::index_sequence<I...>) {
  using Out = std::tuple<Ts...>;
  return Publisher<Out>([sources](typename Publisher<Out>::Receive receive) {
    auto state = std::make_shared<CombineState<Ts...>>();
    state->receive = std::move(receive);
    auto subscriptions = std::make_shared<std::vector<Cancellable>>();
    (subscriptions->push_back(std::get<I>(sources).subscribe([state](const Ts& value) {
       std::get<I>(state->latest) = value;
       state->emitIfComplete();
     })),
     ...);
    return Cancellable([subscriptions] {
      for (auto& subscription : *subscriptions) subscription.cancel();
    });
  });
}

}  // namespace reactive_detail

template <class A, class B>
Publisher<std::tuple<A, B>> combineLatest(Publisher<A> a, Publisher<B> b) {
  return reactive_detail::combineLatestImpl<A, B>(std::make_tuple(std::move(a), std::move(b)),
                                                  std::index_sequence_for<A, B>{});
}

template <class A, class B, class C>
Publisher<std::tuple<A, B, C>> combineLatest(Publisher<A> a, Publisher<B> b, Publisher<C> c) {
  return reactive_detail::combineLatestImpl<A, B, C>(
      std::make_tuple(std::move(a), std::move(b), std::move(c)),
      std::index_sequence_for<A, B, C>{});
}

}  // namespace tarn
