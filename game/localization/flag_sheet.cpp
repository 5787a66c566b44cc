/*
 * Turns a JSON description of flags into a sprite sheet painted pixel by pixel. The loader
 * registered for ".flags" reads the file, ParseFlagSheet checks it into a FlagSheetSpec, and
 * BuildFlagSheet lays out the cells and asks FlagColorAt for the colour of each inner pixel.
 * Parsing stops at the first problem and describes it in error; the painting code relies on the
 * ranges the parser enforces.
 */
#include "game/localization/flag_sheet.h"

#include "engine/render/texture.h"
#include "engine/serialize/asset.h"
#include "engine/ui/sprite.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using Json = nlohmann::json;

// An integer from `lo` to `hi`, read as 64 bits: 4294967300 read as an int would wrap round to 4.
bool IntIn(const Json& j, int64_t lo, int64_t hi) {
  // The JSON library keeps 4.0 as a floating-point number, so it is refused although it is whole.
  if (!j.is_number_integer()) return false;
  // Non-negative numbers are stored unsigned and compared that way, because one above the int64
  // maximum could turn negative when read as int64. The limits are cast only once they are known
  // not to be negative.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    return hi >= 0 && u <= static_cast<uint64_t>(hi) && (lo <= 0 || u >= static_cast<uint64_t>(lo));
  }
  return j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
}
// A number a float can hold (casting a larger double is undefined).
bool IsFloat(const Json& j) { return j.is_number() && std::fabs(j.get<double>()) <= std::numeric_limits<float>::max(); }

bool ParseColor(const Json& j, engine::Color& out) {
  if (!j.is_string()) return false;
  std::string s = j.get<std::string>();
  if (s.size() != 7 || s[0] != '#') return false;
  unsigned value = 0;
  for (size_t i = 1; i < 7; ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    value = value * 16 + unsigned(d);
  }
  // "#FF8000" gives red 255/255 = 1, green 128/255 = about 0.502 and blue 0; alpha is fixed at 1.
  out = engine::Color(float((value >> 16) & 255) / 255.f, float((value >> 8) & 255) / 255.f, float(value & 255) / 255.f, 1);
  return true;
}

// Colours are appended as they are read, so a failure leaves those before the bad one in out;
// ParseFlagSheet then gives up the whole sheet. An empty list fails, which means a stripe list
// named in the file has at least one colour.
bool ParseColors(const Json& j, std::vector<engine::Color>& out) {
  if (!j.is_array() || j.empty()) return false;
  for (const Json& c : j) {
    engine::Color color;
    if (!ParseColor(c, color)) return false;
    out.push_back(color);
  }
  return true;
}

bool ParseShape(const Json& j, FlagShape& shape, std::string& error) {
  static const std::pair<const char*, FlagShape::Kind> kKinds[] = {
      {"disc", FlagShape::Kind::Disc}, {"cross", FlagShape::Kind::Cross}, {"diamond", FlagShape::Kind::Diamond}};
  bool found = false;
  // The loop does not stop at the first match: a shape with both "disc" and "diamond" ends as a
  // diamond in the diamond's colour, whatever their order in the file.
  for (auto& [key, kind] : kKinds) {
    if (!j.contains(key)) continue;
    if (!ParseColor(j[key], shape.color)) {
      error = fmt::format("\"{}\" needs a colour \"#RRGGBB\"", key);
      return false;
    }
    shape.kind = kind;
    found = true;
  }
  if (!found) {
    error = "a shape is a \"disc\", a \"cross\" or a \"diamond\"";
    return false;
  }
  if (j.contains("at")) {
    const Json& at = j["at"];
    if (!at.is_array() || at.size() != 2 || !IsFloat(at[0]) || !IsFloat(at[1])) {
      error = "\"at\" needs [x, y] in fractions of the flag";
      return false;
    }
    shape.at = engine::Vec2(static_cast<float>(at[0].get<double>()), static_cast<float>(at[1].get<double>()));
  }
  // The size key depends on the kind: a disc's radius, the full width of a cross's arms or a
  // diamond's distance from the flag's edges. Another kind's key is ignored, and a missing one
  // leaves the default size.
  const char* sizeKey = shape.kind == FlagShape::Kind::Disc ? "r" : shape.kind == FlagShape::Kind::Cross ? "w" : "inset";
  if (j.contains(sizeKey)) {
    if (!IsFloat(j[sizeKey])) {
      error = fmt::format("\"{}\" needs a number", sizeKey);
      return false;
    }
    shape.size = static_cast<float>(j[sizeKey].get<double>());
  }
  return true;
}

// A ".flags" file loads as the SpriteSheet it describes.
[[maybe_unused]] const bool kFlagsLoader = [] {
  // Runs when the program's static objects are initialised, so no other code has to call it; the
  // bool exists only to have something to initialise.
  engine::Assets::RegisterLoader(".flags",
                                 [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<engine::Asset> {
                                   std::ifstream in(file, std::ios::binary);
                                   if (!in) {
                                     error = "cannot open the file";
                                     return nullptr;
                                   }
                                   std::stringstream ss;
                                   ss << in.rdbuf();
                                   FlagSheetSpec spec;
                                   if (!ParseFlagSheet(ss.str(), spec, error)) return nullptr;
                                   return BuildFlagSheet(spec);
                                 });
  return true;
}();

}  // namespace

bool ParseFlagSheet(std::string_view text, FlagSheetSpec& out, std::string& error) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // Earlier contents are dropped here, and a later failure leaves out half filled; use it only
  // when the result is true.
  out = FlagSheetSpec{};
  if (j.contains("cell")) {
    const Json& c = j["cell"];
    // The lower limit matters to BuildFlagSheet, which divides by the cell size less 2 for the
    // outline: at 4 pixels the divisor is still 2.
    if (!c.is_array() || c.size() != 2 || !IntIn(c[0], 4, 512) || !IntIn(c[1], 4, 512)) {
      error = "cell: needs [width, height] in pixels, 4 to 512 each";
      return false;
    }
    out.cellWidth = c[0].get<int>();
    out.cellHeight = c[1].get<int>();
  }
  if (j.contains("columns")) {
    if (!IntIn(j["columns"], 1, 64)) {
      error = "columns: needs a whole number from 1 to 64";
      return false;
    }
    out.columns = j["columns"].get<int>();
  }
  if (!j.contains("flags") || !j["flags"].is_array() || j["flags"].empty()) {
    error = "flags: needs a list of at least one flag";
    return false;
  }
  for (size_t i = 0; i < j["flags"].size(); ++i) {
    const Json& f = j["flags"][i];
    FlagSpec flag;
    // Returns false so that a caller can report and leave in one statement, with the flag's index
    // in the message.
    auto fail = [&](const std::string& what) {
      error = fmt::format("flags[{}]: {}", i, what);
      return false;
    };
    if (!f.is_object()) return fail("a flag is an object");
    if (f.contains("name") && f["name"].is_string()) flag.name = f["name"].get<std::string>();
    if (f.contains("field") && !ParseColor(f["field"], flag.field)) return fail("\"field\" needs a colour \"#RRGGBB\"");
    if (f.contains("horizontal") && !ParseColors(f["horizontal"], flag.horizontal))
      return fail("\"horizontal\" needs a list of colours");
    if (f.contains("vertical") && !ParseColors(f["vertical"], flag.vertical)) return fail("\"vertical\" needs a list of colours");
    if (f.contains("shapes")) {
      if (!f["shapes"].is_array()) return fail("\"shapes\" needs a list");
      for (const Json& s : f["shapes"]) {
        FlagShape shape;
        std::string why;
        if (!ParseShape(s, shape, why)) return fail(why);
        flag.shapes.push_back(shape);
      }
    }
    out.flags.push_back(std::move(flag));
  }
  return true;
}

// u runs from left to right and v from top to bottom, both from 0 to 1. Layers are painted in
// order, so vertical stripes cover horizontal ones completely and a later shape covers an earlier
// one.
engine::Color FlagColorAt(const FlagSpec& flag, float aspect, float u, float v) {
  engine::Color c = flag.field;
  // With three stripes v = 0.5 gives size_t(1.5) = 1, the middle one. The min keeps v = 1, which
  // would give 3, in the last stripe.
  if (!flag.horizontal.empty())
    c = flag.horizontal[std::min(flag.horizontal.size() - 1, size_t(v * float(flag.horizontal.size())))];
  if (!flag.vertical.empty()) c = flag.vertical[std::min(flag.vertical.size() - 1, size_t(u * float(flag.vertical.size())))];
  for (const FlagShape& s : flag.shapes) {
    // Distances in flag heights, so that discs stay round on a wide flag.
    float dx = (u - s.at.x) * aspect, dy = v - s.at.y;
    bool inside = false;
    switch (s.kind) {
      case FlagShape::Kind::Disc: inside = dx * dx + dy * dy <= s.size * s.size; break;
      // Half the width lies on each side of the centre lines, and the arms run to the flag's
      // edges.
      case FlagShape::Kind::Cross: inside = std::fabs(dx) <= s.size * 0.5f || std::fabs(dy) <= s.size * 0.5f; break;
      // Centred on the flag whatever "at" says. With aspect 1.5 and an inset of 0.1 the half axes
      // are 0.65 and 0.4, so a point 0.325 across and 0.2 down from the centre gives 0.5 + 0.5 = 1
      // and lies just on the edge. An inset that leaves no half axis draws nothing.
      case FlagShape::Kind::Diamond: {
        float hx = aspect * 0.5f - s.size, hy = 0.5f - s.size;
        float cx = (u - 0.5f) * aspect, cy = v - 0.5f;
        inside = hx > 0 && hy > 0 && std::fabs(cx) / hx + std::fabs(cy) / hy <= 1;
        break;
      }
    }
    if (inside) c = s.color;
  }
  return c;
}

std::shared_ptr<engine::SpriteSheet> BuildFlagSheet(const FlagSheetSpec& spec) {
  const int count = static_cast<int>(spec.flags.size());
  // Fewer flags than columns narrow the sheet, and the floor of 1 keeps the next line from
  // dividing by zero. Rows round up: 10 flags in 4 columns give 13 / 4 = 3.
  const int columns = std::max(1, std::min(spec.columns, count));
  const int rows = (count + columns - 1) / columns;
  const int w = spec.cellWidth, h = spec.cellHeight;
  const int width = columns * w, height = rows * h;
  // The zero fill leaves cells after the last flag fully transparent.
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
  const float aspect = float(w) / float(h);
  const engine::Color outline(0.35f, 0.35f, 0.38f, 1);
  for (int n = 0; n < count; ++n) {
    const int cellX = (n % columns) * w;
    const int cellTop = height - (n / columns) * h;  // rows are stored bottom first
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        // Sample at the pixel's centre, the outline's pixels excluded from the flag's own area.
        float u = (float(x) - 0.5f) / float(w - 2), v = (float(y) - 0.5f) / float(h - 2);
        // Inner pixels stay strictly between 0 and 1: with w = 6, x from 1 to 4 gives u from 0.125
        // to 0.875. An outline pixel at x = 0 would give -0.125, which must not reach the stripe
        // index as it is cast to an unsigned type.
        engine::Color c = edge ? outline : FlagColorAt(spec.flags[size_t(n)], aspect, u, v);
        // Flips y, which counts down from the cell's top: in a sheet 60 pixels high, y = 0 of the
        // first row lands in pixel row 59.
        int px = cellX + x, py = cellTop - 1 - y;
        uint8_t* p = rgba.data() + (size_t(py) * size_t(width) + size_t(px)) * 4;
        // Rounding brings a parsed channel back exactly, where cutting off the fraction could lose
        // one step.
        p[0] = uint8_t(std::lround(std::clamp(c.r, 0.f, 1.f) * 255));
        p[1] = uint8_t(std::lround(std::clamp(c.g, 0.f, 1.f) * 255));
        p[2] = uint8_t(std::lround(std::clamp(c.b, 0.f, 1.f) * 255));
        p[3] = 255;
      }
    }
  }
  auto texture = engine::Texture::Create(width, height, rgba.data(), engine::TextureFilter::Linear);
  // The grid must use the columns the cells were placed with, which may be fewer than
  // spec.columns.
  return engine::SpriteSheet::FromGrid(std::move(texture), columns, rows);
}
