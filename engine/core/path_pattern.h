// PathPattern: object-path patterns, as scene lookups, scenario steps and dumps use them. A path is
// its objects' names from the root, joined by "/" ("Canvas/Shop/Buy"). A pattern has the same
// segments, where "*" stands for any run of characters within a name, "?" for any one character,
// and a segment "**" for any number of whole names, none included:
//
//   "**/Ship"      a Ship at any depth       "Canvas/*"       every child of a root Canvas
//   "Port?/Box*"   Port1/Box, PortA/Box12    "Canvas/**"      the Canvas and everything under it
//
// Matching runs over the segments as a set of pattern positions reached so far (no backtracking
// over "**"), so a pattern with many "**" costs time in proportion to its size times the path's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PathPattern {
 public:
  explicit PathPattern(std::string_view pattern);

  bool Matches(std::string_view path) const;

  // The walk of a tree: start from Start(), Step() once per name down the tree, and the path so
  // far matches when Accepts(). An empty state matches no path below it, so the walk can stop.
  using State = std::vector<bool>;  // which pattern positions the names so far can reach
  State Start() const;
  State Step(const State& state, std::string_view name) const;
  bool Accepts(const State& state) const { return !state.empty() && state.back(); }
  static bool Dead(const State& state);

  // One name against one segment ("*" and "?" within it).
  static bool SegmentMatches(std::string_view segment, std::string_view name);

 private:
  void Close(State& state) const;  // a "**" may match no name: the position after it is reached too

  std::vector<std::string> segments_;  // empty for an empty pattern, which matches nothing
};

}  // namespace engine
