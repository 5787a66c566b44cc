/*
 * Turns JSON sound recipes into 16-bit mono clips. Loading parses the text into a local map and
 * replaces the stored recipes only when the whole bank passed its checks. Asking for a clip then
 * looks up its recipe, synthesizes it and keeps the result, so the cost of rendering falls on the
 * first request for each name. The range checks made while parsing also serve the synthesis, which
 * divides by the frequencies and takes their ratio.
 */
#include "engine/audio/sound_bank.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;
using Json = nlohmann::json;

// Reads an optional non-negative number; a wrong type or value is an error naming the field.
bool ReadNumber(const Json& obj, const char* field, float& out, const std::string& where, std::vector<std::string>& errors,
                float lo = 0, float hi = 1e6f) {
  // An absent field is no error and leaves `out` at the default its struct gave it; a rejected
  // value leaves it untouched as well.
  auto it = obj.find(field);
  if (it == obj.end()) return true;
  if (!it->is_number()) {
    errors.push_back(fmt::format("{}: {} must be a number, not {}", where, field, it->dump()));
    return false;
  }
  double v = it->get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) {
    errors.push_back(fmt::format("{}: {} is {}, outside {}..{}", where, field, v, lo, hi));
    return false;
  }
  out = static_cast<float>(v);
  return true;
}

// Goes on after a bad field, so one load reports as many mistakes in a layer as it can find. The
// caller drops the layer when this returns false.
bool ParseLayer(const Json& j, const std::string& where, SoundLayer& layer, std::vector<std::string>& errors) {
  if (!j.is_object()) {
    errors.push_back(where + ": a layer must be an object");
    return false;
  }
  bool ok = true;
  if (auto it = j.find("wave"); it != j.end()) {
    static const std::pair<const char*, SoundLayer::Wave> kWaves[] = {{"sine", SoundLayer::Wave::Sine},
                                                                      {"triangle", SoundLayer::Wave::Triangle},
                                                                      {"square", SoundLayer::Wave::Square},
                                                                      {"saw", SoundLayer::Wave::Saw},
                                                                      {"noise", SoundLayer::Wave::Noise}};
    // A wave that is not a string is turned into its JSON text, so 5 fails the lookup below and is
    // reported as wave '5'.
    std::string name = it->is_string() ? it->get<std::string>() : it->dump();
    auto w = std::find_if(std::begin(kWaves), std::end(kWaves), [&](auto& p) { return name == p.first; });
    if (w == std::end(kWaves)) {
      errors.push_back(fmt::format("{}: wave '{}' is not one of sine, triangle, square, saw, noise", where, name));
      ok = false;
    } else {
      layer.wave = w->second;
    }
  }
  if (auto it = j.find("freq"); it != j.end()) {
    bool pair = it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number();
    if (it->is_number()) {
      layer.freqFrom = layer.freqTo = it->get<float>();
    } else if (pair) {
      layer.freqFrom = (*it)[0].get<float>();
      layer.freqTo = (*it)[1].get<float>();
    } else {
      errors.push_back(fmt::format("{}: freq must be a number or [from, to], not {}", where, it->dump()));
      ok = false;
    }
    // The lower bound keeps both ends above zero, which the sweep in Render needs for its ratio
    // and divisions. The upper one stays just under half of kSampleRate (11025 Hz), the highest
    // pitch such samples can carry.
    auto audible = [](float f) { return std::isfinite(f) && f >= 10 && f <= 11000; };
    if (ok && (!audible(layer.freqFrom) || !audible(layer.freqTo))) {
      errors.push_back(fmt::format("{}: freq {}..{} is outside 10..11000 Hz", where, layer.freqFrom, layer.freqTo));
      ok = false;
    }
  }
  // `&=` does not short-circuit, so the remaining fields are still read and reported after one has
  // failed.
  ok &= ReadNumber(j, "start", layer.start, where, errors, 0, 60);
  ok &= ReadNumber(j, "duration", layer.duration, where, errors, 0.001f, 60);
  ok &= ReadNumber(j, "attack", layer.attack, where, errors, 0, 60);
  ok &= ReadNumber(j, "release", layer.release, where, errors, 0, 60);
  ok &= ReadNumber(j, "volume", layer.volume, where, errors, 0, 1);
  ok &= ReadNumber(j, "tremolo", layer.tremolo, where, errors, 0, 100);
  ok &= ReadNumber(j, "tremoloDepth", layer.tremoloDepth, where, errors, 0, 1);
  return ok;
}

// One sample of a periodic wave at phase p (in cycles, 0..1).
float WaveAt(SoundLayer::Wave w, float p) {
  switch (w) {
    case SoundLayer::Wave::Sine: return std::sin(kTwoPi * p);
    // Runs from -1 at p = 0 through 0 at 0.25 to 1 at 0.5, then back down.
    case SoundLayer::Wave::Triangle: return 4 * std::abs(p - std::floor(p + 0.5f)) - 1;
    case SoundLayer::Wave::Square: return p - std::floor(p) < 0.5f ? 0.7f : -0.7f;  // squares sound louder
    case SoundLayer::Wave::Saw: return 0.8f * (2 * (p - std::floor(p)) - 1);
    // Noise has no phase; Render makes it from its own generator and filter.
    case SoundLayer::Wave::Noise: return 0;
  }
  return 0;
}

}  // namespace

// Layers may overlap or be listed in any order, so the latest end counts, not the sum: 0..0.5 s
// and 0.2..0.4 s give 0.5. No layers give 0.
float SoundRecipe::Length() const {
  float end = 0;
  for (const SoundLayer& l : layers) end = std::max(end, l.start + l.duration);
  return end;
}

bool SoundBank::LoadText(const std::string& text, const std::string& path, std::vector<std::string>& errors) {
  // The caller's list may already hold errors, so success is judged by whether it grew, not by
  // whether it is empty.
  size_t before = errors.size();
  // With exceptions turned off, malformed text comes back as a discarded value instead of
  // throwing.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    errors.push_back(path + ": not valid JSON");
    return false;
  }
  auto sounds = j.find("sounds");
  if (!j.is_object() || sounds == j.end() || !sounds->is_object()) {
    errors.push_back(path + ": needs an object \"sounds\" of named recipes");
    return false;
  }
  std::map<std::string, SoundRecipe> parsed;
  for (auto& [name, s] : sounds->items()) {
    std::string where = fmt::format("{}: sound '{}'", path, name);
    if (!s.is_object()) {
      errors.push_back(where + ": must be an object");
      continue;
    }
    SoundRecipe r;
    r.name = name;
    if (auto it = s.find("loop"); it != s.end()) {
      if (!it->is_boolean()) errors.push_back(where + ": loop must be true or false");
      else r.loop = it->get<bool>();
    }
    // The result can be ignored: a failure has added to `errors`, and that alone rejects the bank
    // at the end.
    ReadNumber(s, "volume", r.volume, where, errors, 0, 1);
    auto layers = s.find("layers");
    if (layers == s.end() || !layers->is_array() || layers->empty()) {
      errors.push_back(where + ": needs a non-empty list \"layers\"");
      continue;
    }
    for (size_t i = 0; i < layers->size(); ++i) {
      SoundLayer layer;
      // Layers are numbered from 0 in messages, so "layer 1" is the second in the list.
      if (ParseLayer((*layers)[i], fmt::format("{} layer {}", where, i), layer, errors)) r.layers.push_back(layer);
    }
    parsed[name] = std::move(r);
  }
  if (errors.size() != before) return false;
  recipes_ = std::move(parsed);
  // Cached clips were rendered from the old recipes. A voice still playing one holds its own
  // reference and is not cut off.
  clips_.clear();
  return true;
}

// `file` is what gets opened; `path` only names it in messages.
bool SoundBank::LoadFile(const std::filesystem::path& file, const std::string& path, std::vector<std::string>& errors) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot be read");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return LoadText(ss.str(), path, errors);
}

std::vector<std::string> SoundBank::Names() const {
  std::vector<std::string> out;
  for (auto& [name, r] : recipes_) out.push_back(name);
  return out;
}

// The pointer refers into recipes_, so it must not be kept across a load that succeeds.
const SoundRecipe* SoundBank::Recipe(const std::string& name) const {
  auto it = recipes_.find(name);
  return it == recipes_.end() ? nullptr : &it->second;
}

std::shared_ptr<const SoundClip> SoundBank::Clip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  const SoundRecipe* r = Recipe(name);
  if (!r) return nullptr;
  auto clip = Render(*r);
  clips_[name] = clip;
  return clip;
}

std::shared_ptr<SoundClip> SoundBank::Render(const SoundRecipe& recipe, int rate) {
  auto clip = std::make_shared<SoundClip>();
  clip->name = recipe.name;
  clip->loop = recipe.loop;
  const size_t n = static_cast<size_t>(std::ceil(recipe.Length() * static_cast<float>(rate)));
  std::vector<float> mix(n, 0.f);
  // The state runs on from one noise layer to the next, so two of them in a recipe do not repeat
  // the same samples. It must not start at zero, or the shifts below would yield zero forever.
  uint32_t noise = 0x12345678u;  // fixed: the same sound every start
  for (const SoundLayer& l : recipe.layers) {
    const size_t first = static_cast<size_t>(l.start * static_cast<float>(rate));
    const size_t len = static_cast<size_t>(l.duration * static_cast<float>(rate));
    float phase = 0, low = 0;
    // `first` and `len` are rounded down separately from `n`, so the second test keeps the writes
    // inside the buffer.
    for (size_t i = 0; i < len && first + i < n; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(rate);
      float u = l.duration > 0 ? t / l.duration : 0;
      // Exponential sweeps sound even over an octave; linear ones bend.
      float f = l.freqFrom * std::pow(l.freqTo / l.freqFrom, u);
      float s;
      if (l.wave == SoundLayer::Wave::Noise) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        float white = static_cast<float>(noise & 0xFFFF) / 32767.5f - 1;
        float k = 1 - std::exp(-kTwoPi * f / static_cast<float>(rate));  // one-pole low-pass at f
        low += k * (white - low);
        // The gain is 1.8 at 1000 Hz and reaches its cap of 3 at about 333 Hz.
        s = low * std::min(3.f, 1.2f + 600.f / f);  // a low cut-off loses level: give some back
      } else {
        s = WaveAt(l.wave, phase);
        // Phase is accumulated step by step rather than computed from t, so the wave stays
        // continuous while the pitch sweeps.
        phase += f / static_cast<float>(rate);
        phase -= std::floor(phase);
      }
      float env = 1;
      if (l.attack > 0 && t < l.attack) env = t / l.attack;
      float left = l.duration - t;
      // Multiplied, not assigned, so attack and release can overlap in a short layer.
      if (l.release > 0 && left < l.release) env *= std::max(0.f, left / l.release);
      // Swings between 1 and 1 - tremoloDepth, starting at full level: a depth of 0.5 dips to
      // half.
      if (l.tremolo > 0) env *= 1 - l.tremoloDepth * 0.5f * (1 - std::cos(kTwoPi * l.tremolo * t));
      mix[first + i] += s * env * l.volume;
    }
  }
  // A 4 s loop at 22050 Hz has 88200 samples and a fade of 5512, so 82688 remain. The new first
  // sample is the old one at n - fade, which directly follows the new last one. The loop therefore
  // plays shorter than Length() says.
  if (recipe.loop && n > 8) {
    // Fold the tail over the head so the end flows into the start without a click.
    size_t fade = std::min(n / 4, static_cast<size_t>(rate / 4));
    for (size_t i = 0; i < fade; ++i) {
      float w = static_cast<float>(i) / static_cast<float>(fade);
      mix[i] = mix[i] * w + mix[n - fade + i] * (1 - w);
    }
    mix.resize(n - fade);
  }
  clip->samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) {
    // Summed layers can go beyond 1, and clamping before the conversion keeps loud peaks from
    // wrapping round in 16 bits.
    float x = std::clamp(mix[i] * recipe.volume, -1.f, 1.f);
    clip->samples[i] = static_cast<int16_t>(std::lround(x * 32767));
  }
  return clip;
}

}  // namespace engine
