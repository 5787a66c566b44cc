// The first layout's balance, read from the shipped file: between every two docks there is a way of
// at most two straight legs that keeps out of every shark's reach (its patrol loop widened by the
// longest cone and half a ship) and clear of islands and rocks, within one tank of fuel. A patrol
// loop moved across a harbour mouth, or cones made longer, fails here before a player meets it.
#include "engine/core/math.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using engine::Vec2;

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
float SegmentSegment(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  auto cross = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
  float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return 0;
  return std::min({SegmentPoint(a, b, c), SegmentPoint(a, b, d), SegmentPoint(c, d, a), SegmentPoint(c, d, b)});
}

struct Keepout {
  Vec2 a, b;    // a segment (a point when equal)
  float reach;  // how far from it a leg must stay
  std::string what;
};

TEST(HazardBalance, EveryDockOfTheFirstLayoutReachesEveryOtherOutOfTheSharksReach) {
  const json shark = Read("Game/Hazards/Shark.json")["objects"][0];
  float cone = 0;
  for (const json& c : shark["children"])
    if (const json* f = Component(c, "FieldOfView"))
      cone = std::max(cone, (*f)["viewRadius"].get<float>() + std::abs(c.value("position", json::array({0, 0, 0}))[2].get<float>()));
  ASSERT_GT(cone, 0);
  const float halfShip = 2.5f, clearance = 1.5f;
  const float range = 120 / 0.1f * 0.02f * 9;  // a full tank: 1200 steering steps of 0.02 s at 9 units/s

  const json root = Read("Game/LevelEven.json")["objects"][0];
  std::vector<Keepout> keep;
  const json* cell = Child(root, "SharkCell");
  ASSERT_NE(cell, nullptr);
  for (const json& loop : (*cell)["children"]) {
    if (loop["name"].get<std::string>().rfind("Loop", 0) != 0) continue;
    const json& w = loop["children"];
    for (size_t i = 0; i < w.size(); ++i)
      keep.push_back({Xz(w[i]["position"]), Xz(w[(i + 1) % w.size()]["position"]), cone + halfShip, loop["name"]});
  }
  // Where the cell's sharks come back after a bite: out of reach too.
  for (const json& sp : (*cell)["components"])
    for (const json& ref : sp.value("spawnPoints", json::array())) {
      std::string name = ref.get<std::string>().substr(ref.get<std::string>().rfind('/') + 1);
      const json* p = Child(*Child(*cell, "SpawnPoints"), name);
      ASSERT_NE(p, nullptr) << name;
      keep.push_back({Xz((*p)["position"]), Xz((*p)["position"]), cone + halfShip, name});
    }
  for (const json& isl : (*Child(root, "Islands"))["children"]) {
    const json* c = Component(isl, "CapsuleCollider");
    ASSERT_NE(c, nullptr);
    float r = (*c)["radius"], half = std::max(0.f, (*c)["height"].get<float>() / 2 - r);
    Vec2 axis = (*c)["direction"] == 0 ? Vec2(1, 0) : Vec2(0, 1);
    Vec2 at = Xz(isl["position"]), along = Turn(axis, Yaw(isl)) * half;
    keep.push_back({at - along, at + along, r + clearance, isl["name"]});
  }
  for (const json& rock : (*Child(root, "Rocks"))["children"]) {
    float scale = rock.contains("scale") ? rock["scale"][0].get<float>() : 1.f;
    keep.push_back({Xz(rock["position"]), Xz(rock["position"]), 1.8f * scale + clearance, rock["name"]});
  }

  std::vector<std::pair<std::string, Vec2>> docks;
  for (const json& port : (*Child(root, "Ports"))["children"]) docks.push_back({port["name"], Xz(port["position"]) + Turn(Vec2(0, 5.6f), Yaw(port))});
  ASSERT_EQ(docks.size(), 5u);

  auto clear = [&](Vec2 a, Vec2 b) {
    for (const Keepout& k : keep)
      if (SegmentSegment(a, b, k.a, k.b) < k.reach) return false;
    return true;
  };
  std::vector<Vec2> turns;
  for (float x = -90; x <= 90; x += 5)
    for (float z = -90; z <= 90; z += 5) turns.push_back({x, z});
  for (size_t i = 0; i < docks.size(); ++i)
    for (size_t j = i + 1; j < docks.size(); ++j) {
      Vec2 a = docks[i].second, b = docks[j].second;
      float best = clear(a, b) ? glm::distance(a, b) : INFINITY;
      for (Vec2 t : turns)
        if (glm::distance(a, t) + glm::distance(t, b) < best && clear(a, t) && clear(t, b)) best = glm::distance(a, t) + glm::distance(t, b);
      EXPECT_LE(best, range) << docks[i].first << " to " << docks[j].first << ": no way round the sharks within one tank";
    }
}

}  // namespace
