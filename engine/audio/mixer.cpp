/*
 * Keeps the playing voices in a list, oldest first, and sums them into 16-bit samples. Play
 * appends a voice after making room under the two caps; Mix moves each voice forward and then
 * drops the one-shots that have run out. Nothing here locks, so all calls must come from one
 * thread.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool Mixer::Play(std::shared_ptr<const SoundClip> clip, float volume) {
  if (!clip || clip->samples.empty()) return false;
  if (clip->loop && IsPlaying(clip->name)) return false;
  // A shower of coins is a few chimes, not a wall of them: the oldest of the same sound gives way.
  int same = 0;
  for (const Voice& v : voices_) same += v.clip->name == clip->name;
  if (same >= kMaxSameSound) {
    // Voices are appended, so the first match is the oldest. This also frees a slot for the total
    // cap checked next.
    voices_.erase(std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip->name == clip->name; }));
  }
  if (static_cast<int>(voices_.size()) >= kMaxVoices) {
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.clip->loop; });
    if (oldest == voices_.end()) return false;  // all loops: the new sound waits its turn
    voices_.erase(oldest);
  }
  // clamp would let a NaN through, so non-finite volumes become 0 first.
  voices_.push_back({std::move(clip), 0, std::clamp(std::isfinite(volume) ? volume : 0.f, 0.f, 1.f)});
  return true;
}

void Mixer::Stop(const std::string& name) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip->name == name; }),
                voices_.end());
}

void Mixer::StopAll() { voices_.clear(); }

bool Mixer::IsPlaying(const std::string& name) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip->name == name; });
}

void Mixer::SetMasterVolume(float v) { master_ = std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f); }

void Mixer::Mix(int16_t* out, int count) {
  if (count <= 0) return;
  // 32 bits are enough: 16 voices at 32768 times a gain of 1024 reach 536,870,912, a quarter of
  // the range. Raising kMaxVoices past 63 could overflow.
  acc_.assign(static_cast<size_t>(count), 0);
  for (Voice& v : voices_) {
    const auto& s = v.clip->samples;
    // Volumes in 1/1024ths keep the inner loop in integers.
    const int32_t gain = static_cast<int32_t>(std::lround(v.volume * master_ * 1024));
    for (int i = 0; i < count; ++i) {
      if (v.pos >= s.size()) {
        if (!v.clip->loop) break;
        v.pos = 0;
      }
      acc_[static_cast<size_t>(i)] += s[v.pos++] * gain;
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return !v.clip->loop && v.pos >= v.clip->samples.size(); }),
                voices_.end());
  for (int i = 0; i < count; ++i) {
    int32_t x = muted_ ? 0 : acc_[static_cast<size_t>(i)] / 1024;
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(x, -32768, 32767));
  }
}

}  // namespace engine
