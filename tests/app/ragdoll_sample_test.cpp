// The ragdoll sample, played by the real executable headless: Space lets the posed figure fall limp
// (the ragdoll takes its pose, then its parts drop onto the quay), Space again stands the posed
// figure up where the hips lie, with every bone in the pose it had before the fall.
#include "app/exe_run.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kBones[] = {"Pelvis",    "Chest",     "Head",      "UpperArmL", "LowerArmL", "UpperArmR",
                              "LowerArmR", "UpperLegL", "LowerLegL", "UpperLegR", "LowerLegR"};

struct Shot {
  std::map<std::string, json> objects;  // by path
  bool Active(const std::string& path) const { return objects.at(path)["activeInHierarchy"].get<bool>(); }
  double Height(const std::string& path) const { return objects.at(path)["position"][1].get<double>(); }
};

std::map<std::string, Shot> PlayRagdoll(json steps, double until) {
  json scenario = {{"fps", 60}, {"until", until}, {"objects", {"Figure/**"}}, {"steps", steps}};
  exerun::SceneRun played = exerun::PlayScene("Ragdoll", scenario, "ragdoll-sample");
  EXPECT_EQ(played.out.find("[Error]"), std::string::npos) << played.out;
  std::map<std::string, Shot> shots;
  if (played.snapshots.is_array())
    for (const json& s : played.snapshots)
      for (const json& o : s["objects"]) shots[s["name"]].objects[o["path"]] = o;
  return shots;
}

TEST(RagdollSample, TheFigureFallsLimpAndStandsAgainInItsPose) {
  json steps = json::array({{{"at", 0.5}, {"dump", "standing"}},
                            {{"at", 0.6}, {"key", "Space"}},
                            {{"at", 3.0}, {"dump", "fallen"}},
                            {{"at", 3.1}, {"key", "Space"}},
                            {{"at", 3.3}, {"dump", "stood"}}});
  auto shots = PlayRagdoll(steps, 3.4);
  ASSERT_EQ(shots.size(), 4u) << "standing, fallen, stood and the final shot";
  const Shot& standing = shots["standing"];
  const Shot& fallen = shots["fallen"];
  const Shot& stood = shots["stood"];
  ASSERT_TRUE(standing.objects.count("Figure/Posed/Pelvis/Chest/Head"));
  EXPECT_TRUE(standing.Active("Figure/Posed"));
  EXPECT_FALSE(standing.Active("Figure/Ragdoll"));

  EXPECT_FALSE(fallen.Active("Figure/Posed"));
  EXPECT_TRUE(fallen.Active("Figure/Ragdoll"));
  EXPECT_LT(fallen.Height("Figure/Ragdoll/Head"), 0.9) << "the head lies near the quay (0.3), it stood at 2.05";
  EXPECT_LT(fallen.Height("Figure/Ragdoll/Chest"), 0.9);
  EXPECT_LT(fallen.Height("Figure/Ragdoll/Pelvis"), standing.Height("Figure/Posed/Pelvis") - 0.5);
  for (const char* bone : kBones) {
    SCOPED_TRACE(bone);
    EXPECT_GT(fallen.Height(fmt::format("Figure/Ragdoll/{}", bone)), 0.3) << "nothing sinks through the quay";
  }

  EXPECT_TRUE(stood.Active("Figure/Posed"));
  EXPECT_FALSE(stood.Active("Figure/Ragdoll"));
  // The posed figure stands where the hips came to rest, at its own height.
  const json hips = stood.objects.at("Figure/Ragdoll/Pelvis")["position"];  // where it came to rest
  const json root = stood.objects.at("Figure/Posed")["position"];
  EXPECT_NEAR(root[0].get<double>(), hips[0].get<double>(), 1e-3);
  EXPECT_NEAR(root[2].get<double>(), hips[2].get<double>(), 1e-3);
  EXPECT_NEAR(root[1].get<double>(), standing.objects.at("Figure/Posed")["position"][1].get<double>(), 1e-4);
  // Every posed bone keeps its pose: moved with the root, the same relative to it, the same turn.
  const json root0 = standing.objects.at("Figure/Posed")["position"];
  for (const auto& [path, o] : standing.objects) {
    if (path.rfind("Figure/Posed/", 0) != 0) continue;
    SCOPED_TRACE(path);
    const json& after = stood.objects.at(path);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(after["position"][k].get<double>() - root[k].get<double>(),
                  o["position"][k].get<double>() - root0[k].get<double>(), 1e-3);
      EXPECT_NEAR(after["euler"][k].get<double>(), o["euler"][k].get<double>(), 1e-2);
    }
  }
}

}  // namespace
