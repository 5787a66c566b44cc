// JSON text from files a player or a modder can edit (scenes, templates, assets, the scene list,
// scenarios). Every problem becomes an error with the file and line — a syntax error, a number no
// double can hold, nesting deeper than any of our files needs — and never an exception or a stack
// overflow further on (copying, printing and building walk JSON recursively).
#pragma once

#include "engine/serialize/content_error.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Arrays and objects inside each other; the deepest shipped file nests about a dozen.
inline constexpr int kMaxJsonDepth = 200;

// Parses `text`; false with one error naming `file` and the line when it is not usable JSON.
bool ParseJsonText(std::string_view text, const std::string& file, nlohmann::json& out, std::vector<ContentError>& errors);

// Reads a whole file. False with an error naming `nameForMessages` that tells a missing file from a
// folder and from one that cannot be read (permissions, I/O).
bool ReadTextFile(const std::filesystem::path& file, const std::string& nameForMessages, std::string& text,
                  std::vector<ContentError>& errors);

// Why `path` may not name a file of the content folder ("" when it may): an absolute path or one
// with ".." would read outside the folder the game was given.
std::string ContentPathProblem(std::string_view path);

// The 1-based line of byte `offset` of `text`.
int LineOfOffset(std::string_view text, size_t offset);

}  // namespace engine
