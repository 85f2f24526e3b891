/*
 * Builds the header as one text node, widened before its rectangular tap shape is set, so the
 * empty space beside the title takes taps too.
 */
#include "kit/TappableSectionHeader.h"

#include "platform/ui/Views.h"

namespace tarn {

ui::Node TappableSectionHeader::body() const {
  return ui::Text({ui::TextRun::image(std::string(Assets::systemName(imageTitle.image))),
                   ui::TextRun::plain(" " + imageTitle.text)})
      .frame(ui::Frame::fullWidth(ui::Alignment::Leading))
      .contentShapeRectangle()
      .onTapGesture(action);
}

}  // namespace tarn
