// Mixer: sums the playing voices into 16-bit mono samples. Plain code with no device behind it, so
// the mixing is the same (and testable) headless; the Audio facade feeds its output to SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A finished sound: mono samples at the mixer's rate, shared by every voice that plays it.
struct SoundClip {
  std::string name;
  std::vector<int16_t> samples;
  bool loop = false;  // loops play until stopped; one-shots end with their samples
};

class Mixer {
 public:
  static constexpr int kMaxVoices = 16;    // beyond that the oldest one-shot gives way
  static constexpr int kMaxSameSound = 4;  // voices of one sound at once; the oldest gives way

  // Starts `clip` at `volume` (0..1, clamped). A looping clip already playing is not started twice.
  // Returns false when nothing was started (no clip, empty, or the loop already plays).
  bool Play(std::shared_ptr<const SoundClip> clip, float volume = 1);
  void Stop(const std::string& name);  // every voice of that clip
  void StopAll();
  bool IsPlaying(const std::string& name) const;
  int VoiceCount() const { return static_cast<int>(voices_.size()); }

  // Silence while muted; voices still run on, so a loop picks up where it would be.
  void SetMuted(bool muted) { muted_ = muted; }
  bool Muted() const { return muted_; }
  void SetMasterVolume(float v);

  // Writes `count` samples, the voices summed with their volumes and the master volume, clipped to
  // the 16-bit range; advances every voice and drops the one-shots that ended.
  void Mix(int16_t* out, int count);

 private:
  struct Voice {
    std::shared_ptr<const SoundClip> clip;
    size_t pos = 0;
    float volume = 1;
  };
  std::vector<Voice> voices_;
  std::vector<int32_t> acc_;
  bool muted_ = false;
  float master_ = 1;
};

}  // namespace engine
