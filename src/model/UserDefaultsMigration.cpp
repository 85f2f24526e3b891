/*
 * Logs migration failures outside the header's templates, so that the header needs no logging
 * include.
 */
#include "model/UserDefaultsMigration.h"

#include "platform/foundation/Log.h"

namespace tarn {

void logMigrationFailure(std::string_view text, std::string_view key, std::string_view detail) {
  log::console(std::string(text) + ": " + std::string(key) + ": " + std::string(detail));
}

}  // namespace tarn
