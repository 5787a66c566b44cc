/*
 * Splits a pattern into segments and tracks, as flags, which positions among them the names read
 * so far can reach. Flag i means the first i segments are used up, so a state has one flag more
 * than there are segments, and the last one means a match. Start gives the first state, Step
 * carries it over one name, and Matches repeats that over a path until no flag is left.
 */
#include "engine/core/path_pattern.h"

#include <algorithm>

namespace engine {
namespace {

// Empty pieces are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty piece.
// The views point into the caller's text.
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t slash = s.find('/', start);
    out.push_back(s.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

// The index after the character at `i` (a UTF-8 sequence counts as one character for "?").
size_t NextChar(std::string_view s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

}  // namespace

PathPattern::PathPattern(std::string_view pattern) {
  if (pattern.empty()) return;
  for (std::string_view s : Split(pattern)) segments_.emplace_back(s);
}

bool PathPattern::SegmentMatches(std::string_view pattern, std::string_view text) {
  // Greedy with one backtrack point (the last "*"): each "*" only ever grows, so this is linear in
  // the text times the pattern at worst.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      t = NextChar(text, t);
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // Let the last "*" take one more character and retry what follows it: "B*x" on "Boxx" first
      // uses up the pattern at the third letter, then retries and ends at the fourth.
      p = star + 1;
      mark = NextChar(text, mark);
      t = mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void PathPattern::Close(State& state) const {
  for (size_t i = 0; i < segments_.size(); ++i)
    if (state[i] && segments_[i] == "**") state[i + 1] = true;
}

PathPattern::State PathPattern::Start() const {
  if (segments_.empty()) return {};
  State s(segments_.size() + 1, false);
  s[0] = true;
  Close(s);
  return s;
}

PathPattern::State PathPattern::Step(const State& state, std::string_view name) const {
  if (state.empty()) return {};
  State next(state.size(), false);
  for (size_t i = 0; i < segments_.size(); ++i) {
    if (!state[i]) continue;
    if (segments_[i] == "**") next[i] = true;  // the name is one of those "**" stands for
    else if (SegmentMatches(segments_[i], name)) next[i + 1] = true;
  }
  Close(next);
  return next;
}

bool PathPattern::Dead(const State& state) { return std::find(state.begin(), state.end(), true) == state.end(); }

bool PathPattern::Matches(std::string_view path) const {
  State s = Start();
  if (s.empty()) return false;
  for (std::string_view name : Split(path)) {
    s = Step(s, name);
    if (Dead(s)) return false;
  }
  return Accepts(s);
}

}  // namespace engine
