/*
 * Wraps the model's letter in a scroll view inside its own navigation stack, parsing the text
 * again each time the body is built.
 */
#include "app/ThanksView.h"

#include <cassert>

#include "kit/Palette.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node ThanksView::body() const {
  assert(viewModel && "the Thanks tab needs its model");
  ui::Frame frame;
  // The unlimited height lets the frame fill the tab, and the top alignment keeps a short letter
  // from floating mid-screen.
  frame.maxHeight = ui::Frame::infinity;
  frame.alignment = ui::Alignment::Top;
  ui::Node letter = ui::Text(viewModel->letter())
                        .padding(ui::Edges::Horizontal)
                        .padding(ui::Edges::Bottom)
                        .navigationTitle(viewModel->navigationTitle());
  return ui::NavigationStack(ui::ScrollView(std::move(letter), ui::Axis::Vertical, ui::ScrollIndicators::Shown)
                                 .frame(frame)
                                 .background(Palette::groupedBackground())
                                 .ignoresSafeArea());
}

}  // namespace tarn
