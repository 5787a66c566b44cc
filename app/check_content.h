// --check-content: loads every scene of the scene list, every template and asset file of the content
// folder, then runs the checks other modules registered (engine/serialize/content_checks.h: language
// files and the like), and lists every problem, one a line: "file:line: where: what".
#pragma once

#include "engine/serialize/content_error.h"

#include <iosfwd>
#include <string>
#include <vector>

struct ContentReport {
  std::vector<engine::ContentError> problems;  // in the order found, each once
  std::vector<std::string> notes;              // things worth knowing that are not problems
  int filesChecked = 0;
};

// Checks the content folder set in engine::Application. A start keeps what it loaded when there is
// no problem (`keepAssets`), so the scene it loads next reads no file twice.
ContentReport CheckContent(bool keepAssets = false);

// Prints the problems (to `out`, one a line), the notes and a summary (to `err`); returns the exit
// status: 0 when there is no problem, 1 otherwise.
int RunCheckContent(std::ostream& out, std::ostream& err);
