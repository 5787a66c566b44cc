// The flags of the name tags: a sprite sheet drawn in code from a small description file, so that
// "<sprite=N>" in a label shows flag N once the sheet is attached to the label's font.
// A ".flags" file in content (UI/Flags.flags) loads as that SpriteSheet:
//   {"cell": [60, 40], "columns": 5,
//    "flags": [{"name": "Japan", "field": "#FFFFFF", "shapes": [{"disc": "#BC002D", "at": [0.5, 0.5], "r": 0.3}]},
//              {"name": "France", "vertical": ["#0055A4", "#FFFFFF", "#EF4135"]}, ...]}
// A flag is an optional "field" colour, then equal "horizontal" (top to bottom) or "vertical" (left to
// right) stripes, then "shapes" in order: a "disc" at a point (fractions of the width and height from
// the top-left) with a radius in heights, a "cross" (lines through "at", "w" thick in heights), a
// "diamond" ("inset" from the edges in heights). Flag N sits in cell N, counted left to right from
// the top row down, with a thin grey outline so that neighbours never bleed into one another.
#pragma once

#include "engine/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SpriteSheet;
class Texture;
}  // namespace engine

struct FlagShape {
  enum class Kind { Disc, Cross, Diamond };
  Kind kind = Kind::Disc;
  engine::Color color;
  engine::Vec2 at{0.5f, 0.5f};  // fractions of width and height, from the top-left corner
  float size = 0.3f;            // disc radius, cross thickness or diamond inset, in flag heights
};

struct FlagSpec {
  std::string name;
  engine::Color field{1, 1, 1, 1};
  std::vector<engine::Color> horizontal;  // stripes top to bottom
  std::vector<engine::Color> vertical;    // stripes left to right
  std::vector<FlagShape> shapes;
};

struct FlagSheetSpec {
  int cellWidth = 60, cellHeight = 40;
  int columns = 5;
  std::vector<FlagSpec> flags;
};

// Reads a ".flags" description; false with `error` saying what and where.
bool ParseFlagSheet(std::string_view json, FlagSheetSpec& out, std::string& error);
// Paints the flags into one texture and cuts it into cells (flag N is sprite N).
std::shared_ptr<engine::SpriteSheet> BuildFlagSheet(const FlagSheetSpec& spec);
// The colour of flag `index` at (u, v) in 0-1 from the top-left corner, before the outline (tests).
engine::Color FlagColorAt(const FlagSpec& flag, float aspect, float u, float v);
