/*
 * Draws the buttons of its view model as one row, top-aligned and without gaps. Icon and words
 * share a single text, and the fonts and colours come from the shared screen style.
 */
#include "practice/SheetButtons.h"

#include <string>
#include <utility>
#include <vector>

#include "kit/Assets.h"
#include "platform/ui/Views.h"
#include "practice/PracticeScreenStyle.h"

namespace tarn {

ui::Node SheetButtons::body() const {
  const PracticeScreenStyle& style = PracticeScreenStyle::shared();
  ui::Frame leading;
  leading.alignment = ui::Alignment::Leading;
  std::vector<ui::Node> buttons;
  for (const auto& button : viewModel.buttons()) {
    ui::Node title = ui::Text({ui::TextRun::image(std::string(Assets::systemName(button.title.image))),
                               ui::TextRun::plain(" " + button.title.text)});
    // The accessibility label doubles as the identity because the history title changes with the
    // practised time while its label stays fixed. The labels must therefore stay distinct within
    // the row.
    buttons.push_back(ui::Button(button.onTap, std::move(title))
                          .label(button.accessibilityLabel)
                          .font(style.buttonFont)
                          .foreground(style.buttonTextColor)
                          .frame(leading)
                          .padding(ui::Edges::Horizontal)
                          .identity(button.accessibilityLabel));
  }
  return ui::HStack(std::move(buttons)).alignment(ui::Alignment::Top).spacing(0);
}

}  // namespace tarn
