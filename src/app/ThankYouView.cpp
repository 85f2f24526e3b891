/*
 * Stacks two fixed texts in a centred column; it reads no model, so each call describes the same
 * content.
 */
#include "app/ThankYouView.h"

#include "platform/ui/Views.h"

namespace tarn {

ui::Node ThankYouView::body() const {
  return ui::VStack(ui::Text("Thank You!").font(ui::Font::styled(ui::Font::Style::LargeTitle).bold()),
                    ui::Text("Your support helps us continue to improve the app.")
                        .textAlignment(ui::Alignment::Center)
                        .padding())
      .alignment(ui::Alignment::Center);
}

}  // namespace tarn
