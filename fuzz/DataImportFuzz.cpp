// Fuzz target: the full-data import, a document of items, archive, settings, history and notes
// from outside the program. Whatever the bytes, decoding answers a dump or an error, never a
// crash, and a decoded dump encodes to a document that decodes to the same dump.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/DataDump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::DataDump;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto decoded = DataDump::decodeDocument(bytes);
  if (!decoded) return 0;
  auto encoded = decoded.value().encodeDocument();
  if (!encoded) {
    std::fprintf(stderr, "finding: a decoded dump does not encode\n");
    std::abort();
  }
  auto again = DataDump::decodeDocument(encoded.value());
  if (!again || !(again.value() == decoded.value())) {
    std::fprintf(stderr, "finding: a decoded dump does not encode and decode to itself\n");
    std::abort();
  }
  return 0;
}
