// A clean engine world for each test: an empty active scene, time at zero, no input, no cached
// assets, a fixed random seed, the log kept off the console.
#pragma once

#include "engine/core/scene.h"

#include <gtest/gtest.h>

namespace engine::testing {

void ResetWorld();
// Runs `count` frames of `dt` seconds through the player loop.
void RunFrames(int count, float dt = 1.f / 60.f);

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWorld(); }
  void TearDown() override { ResetWorld(); }
  Scene& scene() { return Scene::Active(); }
};

}  // namespace engine::testing
