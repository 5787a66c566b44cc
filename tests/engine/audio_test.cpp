// Sound: the mixer's sums and voice rules, the shipped sound bank and its error messages, and the
// facade's headless behaviour (silent, names still checked, the mute flag stored).
#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound_bank.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "support/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

// Checks sound at three levels, from raw sample sums up to the calls the game makes. The mixer
// tests build clips of a few hand-picked samples with this helper, so the output can be compared
// number for number. The bank tests load recipes, shipped and broken, and look at the rendered
// samples or the error texts. The facade tests work on process-wide state (the content folder, the
// preferences and the audio itself), which their fixture sets up and puts back around each test.
std::shared_ptr<SoundClip> Clip(std::string name, std::vector<int16_t> samples, bool loop = false) {
  auto c = std::make_shared<SoundClip>();
  c->name = std::move(name);
  c->samples = std::move(samples);
  c->loop = loop;
  return c;
}

// Mixing moves the voices on by n samples, so a second call continues where the first one stopped.
std::vector<int16_t> Mix(Mixer& m, int n) {
  std::vector<int16_t> out(static_cast<size_t>(n));
  m.Mix(out.data(), n);
  return out;
}

// The second clip counts half: 1000 + 250 = 1250 and 1000 - 250 = 750. The last two sums are 45000
// and -45000, beyond 16 bits, and must stop at the limits; wrapped, 45000 would come out as
// -20536.
TEST(MixerTest, VoicesSumWithTheirVolumesAndClipInsteadOfWrapping) {
  Mixer m;
  m.Play(Clip("a", {1000, 1000, 30000, -30000}));
  m.Play(Clip("b", {500, -500, 30000, -30000}), 0.5f);
  EXPECT_EQ(Mix(m, 4), (std::vector<int16_t>{1250, 750, 32767, -32768}));
}

// After five samples the three-sample loop stands at its last one. The two muted samples use up 3
// and 1, so the sound returns with 2 and 3; a loop paused by the mute would give 3 and 1.
TEST(MixerTest, OneShotsEndLoopsWrapAndMuteSilencesWithoutStoppingTime) {
  Mixer m;
  m.Play(Clip("shot", {100, 200}));
  m.Play(Clip("loop", {1, 2, 3}, true));
  EXPECT_EQ(Mix(m, 5), (std::vector<int16_t>{101, 202, 3, 1, 2}));
  EXPECT_FALSE(m.IsPlaying("shot")) << "a finished one-shot leaves";
  EXPECT_TRUE(m.IsPlaying("loop"));
  // The refusal goes by name: this clip has other samples than the loop that is playing.
  EXPECT_FALSE(m.Play(Clip("loop", {9}, true))) << "a loop that plays is not started twice";
  m.SetMuted(true);
  EXPECT_EQ(Mix(m, 2), (std::vector<int16_t>{0, 0}));
  m.SetMuted(false);
  EXPECT_EQ(Mix(m, 2), (std::vector<int16_t>{2, 3})) << "the loop ran on while muted";
  m.Stop("loop");
  EXPECT_EQ(m.VoiceCount(), 0);
}

// The samples 100 to 109 tell the voices apart, so the sum shows which ones survived and not just
// how many.
TEST(MixerTest, AShowerOfOneSoundKeepsItsNewestFewVoices) {
  Mixer m;
  for (int i = 0; i < 10; ++i) m.Play(Clip("coin", {static_cast<int16_t>(100 + i)}));
  EXPECT_EQ(m.VoiceCount(), Mixer::kMaxSameSound);
  int16_t out = 0;
  m.Mix(&out, 1);
  EXPECT_EQ(out, 106 + 107 + 108 + 109) << "the newest four";
}

// The shots have different names, so the limit on equal sounds does not thin them out first. The
// loop is the oldest voice of all, yet the oldest one-shot, shot0, has to make room. A null clip
// and one without samples are refused.
TEST(MixerTest, AFullMixerDropsItsOldestOneShotNeverALoop) {
  Mixer m;
  m.Play(Clip("sea", {1}, true));
  for (int i = 0; i < Mixer::kMaxVoices - 1; ++i) m.Play(Clip("shot" + std::to_string(i), {10, 10}));
  ASSERT_EQ(m.VoiceCount(), Mixer::kMaxVoices);
  EXPECT_TRUE(m.Play(Clip("new", {10, 10})));
  EXPECT_EQ(m.VoiceCount(), Mixer::kMaxVoices);
  EXPECT_TRUE(m.IsPlaying("sea"));
  EXPECT_FALSE(m.IsPlaying("shot0"));
  EXPECT_TRUE(m.IsPlaying("new"));
  EXPECT_FALSE(m.Play(nullptr));
  EXPECT_FALSE(m.Play(Clip("empty", {})));
}

// Every name the game's code plays, with the shipped bank.
TEST(SoundBankTest, TheShippedBankHasEverySoundTheGameCallsAndEachIsAudibleAndUnclipped) {
  SoundBank bank;
  std::vector<std::string> errors;
  ASSERT_TRUE(bank.LoadFile(std::filesystem::path(HARBOR_SOURCE_CONTENT) / "Sounds/Sounds.sounds", "Sounds.sounds", errors))
      << (errors.empty() ? "" : errors[0]);
  for (const char* name : {"Coin", "Load", "Unload", "Purchase", "Denied", "Button", "Shark", "Wave", "LevelUp", "Sea"}) {
    ASSERT_TRUE(bank.Has(name)) << name;
    auto clip = bank.Clip(name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(bank.Clip(name), clip) << "rendered once";
    int peak = 0;
    // Widened to int before taking the absolute value, since 32768 does not fit in 16 bits.
    for (int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << name << " is too quiet to hear";
    EXPECT_LT(peak, 32767) << name << " clips";
    float seconds = static_cast<float>(clip->samples.size()) / SoundBank::kSampleRate;
    if (clip->loop) {
      EXPECT_GT(seconds, 4) << name;
      // The seam: the last sample flows into the first like any two neighbours do.
      int seam = std::abs(clip->samples.back() - clip->samples.front());
      // The loudest jump between neighbours inside the clip is the yardstick: if it is 400, a jump
      // of 401 from the end back to the start fails.
      int worst = 0;
      for (size_t i = 1; i < clip->samples.size(); ++i)
        worst = std::max(worst, std::abs(clip->samples[i] - clip->samples[i - 1]));
      EXPECT_LE(seam, worst) << name << " clicks at its loop point";
    } else {
      EXPECT_LT(seconds, 2) << name << ": effects stay short";
    }
  }
}

TEST(SoundBankTest, BadRecipesNameTheFileTheSoundAndTheFieldAndKeepNothing) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The messages are fragments searched for in the first error, so the rest of its wording may
  // change freely.
  const Case cases[] = {
      {R"({"sounds": {"Coin": {"layers": [{"wave": "sqare"}]}}})", "sound 'Coin' layer 0: wave 'sqare' is not one of"},
      {R"({"sounds": {"Coin": {"layers": [{"freq": [440]}]}}})", "sound 'Coin' layer 0: freq must be a number or [from, to]"},
      {R"({"sounds": {"Coin": {"layers": [{"freq": 0}]}}})", "freq 0..0 is outside 10..11000 Hz"},
      {R"({"sounds": {"Coin": {"layers": [{"duration": -1}]}}})", "layer 0: duration is -1, outside"},
      {R"({"sounds": {"Coin": {"layers": [{"volume": "loud"}]}}})", "volume must be a number"},
      {R"({"sounds": {"Coin": {"layers": []}}})", "sound 'Coin': needs a non-empty list \"layers\""},
      {R"({"sounds": {"Coin": {"loop": 1, "layers": [{}]}}})", "loop must be true or false"},
      {R"({"noises": {}})", "needs an object \"sounds\""},
      {R"({"sounds": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SoundBank bank;
    std::vector<std::string> ok;
    // A good bank is loaded first so that the failed load has something to lose. It also shows
    // that a layer with no fields is accepted.
    ASSERT_TRUE(bank.LoadText(R"({"sounds": {"Old": {"layers": [{}]}}})", "x.json", ok));
    std::vector<std::string> errors;
    EXPECT_FALSE(bank.LoadText(c.json, "Sounds/Sounds.sounds", errors)) << c.json;
    ASSERT_FALSE(errors.empty()) << c.json;
    EXPECT_NE(errors[0].find("Sounds/Sounds.sounds"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    EXPECT_TRUE(bank.Has("Old")) << "a bad bank replaces nothing: " << c.json;
  }
}

class AudioTest : public testing::WorldTest {
 protected:
  // The preferences live in memory, so the mute flag never reaches a stored file. Shutting the
  // audio down last drops what an earlier test left, and the test starts with this folder and
  // these preferences.
  void SetUp() override {
    WorldTest::SetUp();
    saved_ = Application::ContentDir();
    Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    ASSERT_TRUE(Prefs::Store().OpenInMemory());
    Audio::Shutdown();
  }
  void TearDown() override {
    Audio::Shutdown();
    Application::SetContentDir(saved_);
    WorldTest::TearDown();
  }
  std::filesystem::path saved_;
};

// The names are checked even though nothing plays. The three calls with the wrong name, two plays
// and one loop, share a single error.
TEST_F(AudioTest, WithoutADeviceNothingOpensOrPlaysButUnknownNamesAreLoggedOnce) {
  ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy") << "ctest runs the suites with the dummy driver";
  LogCapture log;
  Audio::Play("Coin");
  Audio::PlayLoop("Sea");
  EXPECT_FALSE(Audio::DeviceOpen());
  EXPECT_EQ(Audio::GetMixer().VoiceCount(), 0) << "nothing is rendered or mixed for no one";
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  Audio::Play("Coins");
  Audio::Play("Coins");
  Audio::PlayLoop("Coins");
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("no sound named 'Coins'"));
}

// The shutdown drops the audio's own state while the preferences stay open, so the value seen
// afterwards has to come from the store. Switching the sound back on is stored as well, as 0.
TEST_F(AudioTest, TheMuteFlagIsStoredAndReadBackByTheNextSession) {
  EXPECT_FALSE(Audio::Muted()) << "sound is on by default";
  Audio::SetMuted(true);
  EXPECT_EQ(Prefs::GetInt(Audio::kMutedKey), 1);
  Audio::Shutdown();  // as if the game started again
  EXPECT_TRUE(Audio::Muted());
  Audio::SetMuted(false);
  EXPECT_EQ(Prefs::GetInt(Audio::kMutedKey), 0);
  Audio::Shutdown();
  EXPECT_FALSE(Audio::Muted());
}

}  // namespace
}  // namespace engine
