// PageAssets: the page's files (its HTML, its script modules and style sheet), compiled into the
// program from src/platform/web/page/ so the program runs without any file beside it. Every file
// of that folder is served under its own name at the root ("/render.js"), which is where the
// modules' relative imports ("./render.js") lead. Immutable; any thread.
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
  /// The asset served at `urlPath` ("/" is the page itself, "/page.js" its first module); none for
  /// any other path.
  static std::optional<PageAsset> find(std::string_view urlPath);
};

}  // namespace tarn::web
