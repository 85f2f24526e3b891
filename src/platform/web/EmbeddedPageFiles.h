// The files of src/platform/web/page/, as bytes. Private to the web folder: the definition is
// generated at build time (cmake/TarnEmbed.cmake) and PageAssets is its only reader.
#pragma once

#include <span>
#include <string_view>

namespace tarn::web {

struct EmbeddedFile {
  std::string_view name;   // the file name, as in the page folder: "page.js"
  std::string_view bytes;
};

std::span<const EmbeddedFile> embeddedPageFiles();

}  // namespace tarn::web
