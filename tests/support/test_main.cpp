#include "support/world.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/rx/observable.h"
#include "engine/serialize/asset.h"
#include "engine/tween/tween.h"

#include <filesystem>

namespace engine::testing {

void ResetWorld() {
  // Pending timers, routines and tweens go first and silently: their callbacks may point into the
  // test that just ended.
  rx::Reset();
  Tween::Reset();
  Scene::Active().Clear();
  Assets::Clear();
  Input::Reset();
  PlayerLoop::Reset();
  Time::Reset();
  Random::Seed(1234);
  Log::ClearCaptured();
}

void RunFrames(int count, float dt) {
  for (int i = 0; i < count; ++i) PlayerLoop::Frame(dt);
}

}  // namespace engine::testing

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  engine::Log::SetConsoleEnabled(false);
  // The default content folder is "content" of the working directory: from the source tree that is
  // the shipped content, whose settings (physics, languages) would leak into tests that build their
  // own worlds. A test that wants content names its folder; the others see none, wherever they run.
  engine::Application::SetContentDir(std::filesystem::path(HARBOR_BINARY_DIR) / "tests-have-no-content");
  return RUN_ALL_TESTS();
}
