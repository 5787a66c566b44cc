// SoundBank: the game's sounds as recipes (content/Sounds/Sounds.sounds) synthesized into clips. A
// recipe is a few layers of simple waves with pitch sweeps and envelopes; rendering them takes a
// few milliseconds at start-up, keeps the repository free of binary audio and lets a sound be
// retuned by editing its numbers. Headless runs read only the names, never render.
//
// {"sounds": {"Coin": {"loop": false, "volume": 0.7, "layers": [
//    {"wave": "triangle", "freq": [988, 988], "start": 0, "duration": 0.08, "attack": 0.003,
//     "release": 0.06, "volume": 1, "tremolo": 0, "tremoloDepth": 0}]}}}
// wave: sine, triangle, square, saw or noise (freq is then a low-pass cut-off sweep); freq: the
// pitch at the layer's start and end (a single number holds it); times in seconds; a loop's
// tremolo should fit its length a whole number of times so the loop has no seam.
#pragma once

#include "engine/audio/mixer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SoundLayer {
  enum class Wave { Sine, Triangle, Square, Saw, Noise };
  Wave wave = Wave::Sine;
  float freqFrom = 440, freqTo = 440;
  float start = 0, duration = 0.1f, attack = 0.005f, release = 0.05f;
  float volume = 1;
  float tremolo = 0, tremoloDepth = 0;  // amplitude wobble: rate in Hz, depth 0..1
};

struct SoundRecipe {
  std::string name;
  bool loop = false;
  float volume = 1;
  std::vector<SoundLayer> layers;
  float Length() const;  // seconds: the end of the last layer
};

class SoundBank {
 public:
  static constexpr int kSampleRate = 22050;  // mono; plenty for short effects and a soft sea

  // Parses a bank; on any problem nothing is kept and `errors` names the file, the sound and the
  // field ("Sounds/Sounds.sounds: sound 'Coin' layer 1: wave 'sqare' is not one of ...").
  bool LoadText(const std::string& text, const std::string& pathForMessages, std::vector<std::string>& errors);
  bool LoadFile(const std::filesystem::path& file, const std::string& pathForMessages, std::vector<std::string>& errors);

  bool Has(const std::string& name) const { return recipes_.count(name) != 0; }
  std::vector<std::string> Names() const;
  const SoundRecipe* Recipe(const std::string& name) const;
  // The clip for `name`, rendered on first request; null for an unknown name.
  std::shared_ptr<const SoundClip> Clip(const std::string& name);

  // Renders a recipe: samples in the 16-bit range, a loop's end cross-faded into its start.
  static std::shared_ptr<SoundClip> Render(const SoundRecipe& recipe, int sampleRate = kSampleRate);

 private:
  std::map<std::string, SoundRecipe> recipes_;
  std::map<std::string, std::shared_ptr<const SoundClip>> clips_;
};

}  // namespace engine
