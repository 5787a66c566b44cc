// The first layout's balance, read from the shipped files, on a one-unit grid of the sea: every dock
// reaches every other round the islands, rocks and walls by hops between docks of at most one first
// tank each; no dock lies in a shark's reach (its patrol loop or spawn point widened by the longest
// cone and half a ship), so a player can always put in safely; and the shortest way between docks of
// two different straits passes through a shark's reach, so sailing straight on costs cargo. A patrol
// loop moved across a harbour mouth, a reef that cuts a strait off, or an opening left unwatched fails
// here before a player meets it.
#include "engine/core/math.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <queue>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using nlohmann::json;

json Read(const std::string& rel) {
  std::ifstream in(fs::path(HARBOR_SOURCE_CONTENT) / rel);
  return json::parse(in);
}

const json* Child(const json& o, const std::string& name) {
  if (!o.contains("children")) return nullptr;
  for (const json& c : o["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}
const json* Component(const json& o, const std::string& type) {
  if (!o.contains("components")) return nullptr;
  for (const json& c : o["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}
Vec2 Xz(const json& p) { return {p[0].get<float>(), p[2].get<float>()}; }
float Yaw(const json& o) { return o.contains("euler") ? o["euler"][1].get<float>() * 3.14159265f / 180 : 0.f; }
Vec2 Turn(Vec2 v, float yaw) { return {v.x * std::cos(yaw) + v.y * std::sin(yaw), -v.x * std::sin(yaw) + v.y * std::cos(yaw)}; }

float SegmentPoint(Vec2 a, Vec2 b, Vec2 p) {
  Vec2 d = b - a;
  float t = glm::dot(d, d) > 0 ? std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.f, 1.f) : 0.f;
  return glm::distance(p, a + d * t);
}

struct Keepout {
  Vec2 a, b;    // a segment (a point when equal)
  float reach;  // how far from it a leg must stay
  std::string what;
};

// Shortest ways over a grid of the sea, eight neighbours a cell, round the cells `blocked` marks.
struct SeaGrid {
  static constexpr int kSide = 201;  // cells of one unit from -100 to 100
  std::vector<char> blocked = std::vector<char>(kSide * kSide, 0);
  static int Cell(Vec2 p) {
    const int x = std::clamp(static_cast<int>(std::lround(p.x + 100)), 0, kSide - 1),
              z = std::clamp(static_cast<int>(std::lround(p.y + 100)), 0, kSide - 1);
    return z * kSide + x;
  }
  static Vec2 At(int cell) { return {static_cast<float>(cell % kSide - 100), static_cast<float>(cell / kSide - 100)}; }
  void Block(const Keepout& k) {
    for (int c = 0; c < kSide * kSide; ++c)
      if (SegmentPoint(k.a, k.b, At(c)) < k.reach) blocked[static_cast<size_t>(c)] = 1;
  }
  std::vector<float> From(Vec2 start) const {
    std::vector<float> dist(kSide * kSide, INFINITY);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const int first = Cell(start);
    dist[static_cast<size_t>(first)] = 0;
    open.push({0, first});
    while (!open.empty()) {
      auto [d, c] = open.top();
      open.pop();
      if (d > dist[static_cast<size_t>(c)]) continue;
      const int x = c % kSide, z = c / kSide;
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, nz = z + dz, n = nz * kSide + nx;
          if ((!dx && !dz) || nx < 0 || nz < 0 || nx >= kSide || nz >= kSide || blocked[static_cast<size_t>(n)]) continue;
          const float step = d + ((dx && dz) ? 1.41421f : 1.f);
          if (step < dist[static_cast<size_t>(n)]) dist[static_cast<size_t>(n)] = step, open.push({step, n});
        }
    }
    return dist;
  }
};

TEST(HazardBalance, EveryDockOfTheFirstLayoutReachesEveryOtherAndEveryOpeningIsWatched) {
  const json shark = Read("Game/Hazards/Shark.json")["objects"][0];
  float cone = 0;
  for (const json& c : shark["children"])
    if (const json* f = Component(c, "FieldOfView"))
      cone = std::max(cone,
                      (*f)["viewRadius"].get<float>() + std::abs(c.value("position", json::array({0, 0, 0}))[2].get<float>()));
  ASSERT_GT(cone, 0);
  const float halfShip = 2.5f, clearance = 1.5f;
  // A full first tank: one fuel step of 0.1 every 0.02 s of steering, at 9 units/s.
  const float range = Read("Game/LevelDataEven.json")["baseFuelCapacity"].get<float>() / 0.1f * 0.02f * 9;

  const json root = Read("Game/LevelEven.json")["objects"][0];
  std::vector<Keepout> sharks, shores;
  const json* cell = Child(root, "SharkCell");
  ASSERT_NE(cell, nullptr);
  for (const json& loop : (*cell)["children"]) {
    if (loop["name"].get<std::string>().rfind("Loop", 0) != 0) continue;
    const json& w = loop["children"];
    for (size_t i = 0; i < w.size(); ++i)
      sharks.push_back({Xz(w[i]["position"]), Xz(w[(i + 1) % w.size()]["position"]), cone + halfShip, loop["name"]});
  }
  // Where the cell's sharks come back after a bite.
  for (const json& sp : (*cell)["components"])
    for (const json& ref : sp.value("spawnPoints", json::array())) {
      std::string name = ref.get<std::string>().substr(ref.get<std::string>().rfind('/') + 1);
      const json* p = Child(*Child(*cell, "SpawnPoints"), name);
      ASSERT_NE(p, nullptr) << name;
      sharks.push_back({Xz((*p)["position"]), Xz((*p)["position"]), cone + halfShip, name});
    }
  for (const json& isl : (*Child(root, "Islands"))["children"]) {
    const json* c = Component(isl, "CapsuleCollider");
    ASSERT_NE(c, nullptr);
    float r = (*c)["radius"], half = std::max(0.f, (*c)["height"].get<float>() / 2 - r);
    Vec2 axis = (*c)["direction"] == 0 ? Vec2(1, 0) : Vec2(0, 1);
    Vec2 at = Xz(isl["position"]), along = Turn(axis, Yaw(isl)) * half;
    shores.push_back({at - along, at + along, r + clearance, isl["name"]});
  }
  for (const json& rock : (*Child(root, "Rocks"))["children"]) {
    float scale = rock.contains("scale") ? rock["scale"][0].get<float>() : 1.f;
    shores.push_back({Xz(rock["position"]), Xz(rock["position"]), 1.8f * scale + clearance, rock["name"]});
  }
  for (Vec2 corner : {Vec2(-100, -100), Vec2(100, -100), Vec2(100, 100), Vec2(-100, 100)}) {
    const Vec2 next(-corner.y, corner.x);  // the walls, counter-clockwise
    shores.push_back({corner, next, clearance, "wall"});
  }

  std::vector<std::pair<std::string, Vec2>> docks;
  for (const json& port : (*Child(root, "Ports"))["children"])
    docks.push_back({port["name"], Xz(port["position"]) + Turn(Vec2(0, 5.6f), Yaw(port))});
  ASSERT_EQ(docks.size(), 5u);
  for (const auto& [name, at] : docks)
    for (const Keepout& k : sharks) EXPECT_GE(SegmentPoint(k.a, k.b, at), k.reach) << name << " lies in the reach of " << k.what;

  SeaGrid sea, watched;
  for (const Keepout& k : shores) sea.Block(k), watched.Block(k);
  for (const Keepout& k : sharks) watched.Block(k);
  const size_t n = docks.size();
  std::vector<std::vector<float>> way(n, std::vector<float>(n)), safe(n, std::vector<float>(n));
  for (size_t i = 0; i < n; ++i) {
    const std::vector<float> all = sea.From(docks[i].second), clear = watched.From(docks[i].second);
    for (size_t j = 0; j < n; ++j)
      way[i][j] = all[static_cast<size_t>(SeaGrid::Cell(docks[j].second))],
      safe[i][j] = clear[static_cast<size_t>(SeaGrid::Cell(docks[j].second))];
  }
  // Hops of one tank at most, docks as the stops: every dock reaches every other.
  std::vector<std::vector<bool>> hops(n, std::vector<bool>(n));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) hops[i][j] = i == j || way[i][j] <= range;
  for (size_t k = 0; k < n; ++k)
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) hops[i][j] = hops[i][j] || (hops[i][k] && hops[k][j]);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      EXPECT_TRUE(hops[i][j]) << docks[i].first << " to " << docks[j].first << ": no way in hops of one tank (" << range
                              << " units)";
      // Docks of one strait (z within a strait's width) may lie in calm water; between straits the
      // shortest way is a shark's.
      if (std::abs(docks[i].second.y - docks[j].second.y) < 20) continue;
      EXPECT_GT(safe[i][j], way[i][j] + 1) << docks[i].first << " to " << docks[j].first << ": the shortest way passes no shark";
    }
}

}  // namespace
