// PageAssets: the page's files (its HTML, script and style sheet), compiled into the program from
// src/platform/web/page/ so the program runs without any file beside it. Immutable; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace tarn::web {

struct PageAsset {
  std::string_view contentType;
  std::string_view bytes;
};

class PageAssets {
 public:
  /// The asset served at `urlPath` ("/" is the page itself, "/page.js" its script); none for any
  /// other path.
  static std::optional<PageAsset> find(std::string_view urlPath);
};

}  // namespace tarn::web
