/*
 * Looks a URL path up among the embedded files by exact name and pairs the bytes with a content
 * type chosen from the name's ending.
 */
#include "platform/web/PageAssets.h"

#include "platform/web/EmbeddedPageFiles.h"

namespace tarn::web {
namespace {

std::string_view contentTypeOf(std::string_view name) {
  const auto endsWith = [&](std::string_view suffix) {
    // The size test comes first: for a name shorter than the suffix the subtraction would wrap
    // around.
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
  };
  if (endsWith(".html")) return "text/html; charset=utf-8";
  if (endsWith(".js")) return "text/javascript; charset=utf-8";
  if (endsWith(".css")) return "text/css; charset=utf-8";
  if (endsWith(".svg")) return "image/svg+xml";
  if (endsWith(".json")) return "application/json";
  return "application/octet-stream";
}

}  // namespace

std::optional<PageAsset> PageAssets::find(std::string_view urlPath) {
  if (urlPath == "/") urlPath = "/index.html";
  if (urlPath.empty() || urlPath.front() != '/') return std::nullopt;
  const std::string_view name = urlPath.substr(1);
  for (const EmbeddedFile& file : embeddedPageFiles()) {
    // The asset's bytes are a view of the embedded data, not a copy.
    if (file.name == name) return PageAsset{contentTypeOf(name), file.bytes};
  }
  return std::nullopt;
}

}  // namespace tarn::web
