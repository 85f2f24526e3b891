/*
 * Draws the purchase flow from the manager's published state: the list asks for products when it
 * appears, a tap calls buy(), and a completed transaction swaps the list for the thanks. The
 * manager is the component's state object, and the handlers reach it only through weak pointers.
 */
#include "app/TipJarView.h"

#include <cassert>
#include <utility>
#include <vector>

#include "app/ThankYouView.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node TipJarView::body() const {
  assert(storeManager && "the tip jar needs its store manager");
  // The factory is copied into the closure, so the component doesn't depend on this view value
  // staying alive.
  return ui::Component("TipJarView", [factory = storeManager](ui::Scope& scope) {
    auto manager = scope.stateObject<StoreManager>("storeManager", factory);
    std::weak_ptr<StoreManager> weak = manager;
    // Only the completed state selects the thanks; idle, in progress and failed all show the
    // product list.
    ui::Node content = ui::Either(
        manager->transactionState().isCompleted(), [] { return ThankYouView{}.body(); },
        [&] {
          std::vector<ui::Node> rows;
          for (const StoreProduct& product : manager->products()) {
            ui::Node label = ui::HStack(ui::VStack(ui::Text(product.localizedTitle).font(ui::Font::headline()),
                                                   ui::Text(product.localizedDescription)
                                                       .font(ui::Font::styled(ui::Font::Style::Subheadline)))
                                            .alignment(ui::Alignment::Leading),
                                        ui::Spacer(), ui::Text(product.priceText()).font(ui::Font::headline()))
                                 .alignment(ui::Alignment::Center);
            // The product is captured by value because the loop variable refers into the manager's
            // list, which is replaced when a new answer arrives.
            rows.push_back(ui::Button(
                               [weak, product] {
                                 if (auto self = weak.lock()) self->buy(product);
                               },
                               std::move(label))
                               .identity(product.productIdentifier));
          }
          return ui::List(std::move(rows)).onAppear([weak] {
            if (auto self = weak.lock()) self->requestProducts();
          });
        });
    return ui::NavigationStack(ui::VStack(std::move(content))
                                   .alignment(ui::Alignment::Center)
                                   .navigationTitle("Tip Jar")
                                   .navigationBarTitleDisplayMode(ui::TitleDisplayMode::Inline));
  });
}

}  // namespace tarn
