/*
 * Builds the text of a content error, leaving out an unknown line or place.
 */
#include "engine/serialize/content_error.h"

#include <fmt/format.h>

namespace engine {

std::string ContentError::ToString() const {
  std::string s = file;
  if (line > 0) s += fmt::format(":{}", line);
  s += ": ";
  if (!where.empty()) s += where + ": ";
  s += what;
  return s;
}

}  // namespace engine
