// A problem found in a content file: the file, the line when known, where in the file, and what.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ContentError {
  std::string file;   // relative to the content folder
  int line = 0;       // 0 when unknown
  std::string where;  // "objects/Ship/PlayerMoveController.speed"
  std::string what;
  std::string ToString() const;  // "file:line: where: what"
};

// Thrown only inside content loading and caught at its boundary (the game's flow throws nothing).
struct ContentLoadFailed {
  std::vector<ContentError> errors;
};

}  // namespace engine
