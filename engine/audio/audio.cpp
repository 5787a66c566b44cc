#include "engine/audio/audio.h"

#include "engine/audio/sound_bank.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/prefs/prefs.h"
#include "engine/serialize/content_checks.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <map>
#include <set>

namespace engine {

namespace {

struct State {
  Mixer mixer;
  SoundBank bank;
  bool bankLoaded = false;
  bool deviceTried = false;
  SDL_AudioDeviceID device = 0;
  int pumpId = -1;
  int mutedRead = -1;                                 // -1: not read from the store yet
  std::set<std::string> reported;                     // unknown names already logged
  std::map<std::string, int, std::less<>> requested;  // Play calls per name
  std::vector<int16_t> buffer;
  int vibrations = 0;
};

Audio::Vibrator& TheVibrator() {  // outlives Shutdown: the platform sets it once
  static Audio::Vibrator vibrator;
  return vibrator;
}

State& S() {
  static State s;
  return s;
}

void LoadBank() {
  State& s = S();
  if (s.bankLoaded) return;
  s.bankLoaded = true;
  std::vector<std::string> errors;
  if (!s.bank.LoadFile(Application::ContentDir() / Audio::kBankPath, Audio::kBankPath, errors))
    for (const std::string& e : errors) Log::Error("Audio: " + e);
}

// A Linux desktop with neither a sound card nor a sound server (a build machine, a container):
// asking ALSA anyway only fills the terminal with its configuration errors.
bool NoSoundHere() {
#if defined(__linux__) && !defined(__ANDROID__)
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return false;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
    std::filesystem::path dir(run);
    if (std::filesystem::exists(dir / "pulse/native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return false;
  }
  return !std::getenv("PULSE_SERVER") && !std::getenv("SDL_AUDIODRIVER");
#else
  return false;
#endif
}

bool SilentDriver() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && std::strcmp(driver, "dummy") == 0;
}

// Opens the output once, in a window only. Any failure leaves the game silent with one line of log.
void OpenDevice() {
  State& s = S();
  if (s.deviceTried) return;
  s.deviceTried = true;
  if (Application::Headless() || SilentDriver()) return;
  if (NoSoundHere()) {
    Log::Info("Audio: no sound card or sound server here; playing silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(fmt::format("Audio: no sound ({})", SDL_GetError()));
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = SoundBank::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = nullptr;  // queued from the main thread
  s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (s.device == 0) {
    Log::Info(fmt::format("Audio: no output device ({})", SDL_GetError()));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  s.mixer.SetMuted(Audio::Muted());
  SDL_PauseAudioDevice(s.device, 0);
  Log::Info(
      fmt::format("Audio: {} Hz mono through '{}'{}", have.freq, SDL_GetCurrentAudioDriver(), Audio::Muted() ? ", muted" : ""));
  s.pumpId = PlayerLoop::Add(Stage::EndOfFrame, [] { Audio::Pump(); });
}

std::shared_ptr<const SoundClip> Find(std::string_view name) {
  LoadBank();
  State& s = S();
  std::string key(name);
  if (!s.bank.Has(key)) {
    if (s.reported.insert(key).second) Log::Error(fmt::format("Audio: no sound named '{}' in {}", key, Audio::kBankPath));
    return nullptr;
  }
  OpenDevice();
  if (s.device == 0) return nullptr;  // silent: nothing to render or mix
  return s.bank.Clip(key);
}

// --check-content reads the bank as the game will, and reports each bad recipe.
// A content folder without a bank (a test fixture) has nothing to check; the game then plays silent.
void CheckSoundBank(std::vector<ContentError>& found) {
  std::error_code ec;
  if (!std::filesystem::exists(Application::ContentDir() / Audio::kBankPath, ec)) return;
  SoundBank bank;
  std::vector<std::string> errors;
  if (bank.LoadFile(Application::ContentDir() / Audio::kBankPath, Audio::kBankPath, errors)) return;
  const std::string prefix = std::string(Audio::kBankPath) + ": ";
  for (std::string& e : errors) {
    if (e.rfind(prefix, 0) == 0) e.erase(0, prefix.size());
    found.push_back({Audio::kBankPath, 0, "sounds", e});
  }
}
[[maybe_unused]] const bool kBankChecked = ContentChecks::Add("sound bank", &CheckSoundBank);

}  // namespace

void Audio::Play(std::string_view name, float volume) {
  auto& count = S().requested;
  if (auto it = count.find(name); it != count.end()) ++it->second;
  else count.emplace(std::string(name), 1);
  auto clip = Find(name);
  if (clip && !Muted()) S().mixer.Play(std::move(clip), volume);
}

void Audio::PlayLoop(std::string_view name, float volume) {
  // Loops start even while muted, so unmuting brings the sea back where it would be.
  if (auto clip = Find(name)) S().mixer.Play(std::move(clip), volume);
}

void Audio::StopLoop(std::string_view name) { S().mixer.Stop(std::string(name)); }

bool Audio::Muted() {
  State& s = S();
  if (s.mutedRead < 0) s.mutedRead = Prefs::GetInt(kMutedKey, 0) != 0 ? 1 : 0;
  return s.mutedRead == 1;
}

void Audio::SetMuted(bool muted) {
  State& s = S();
  s.mutedRead = muted ? 1 : 0;
  Prefs::SetInt(kMutedKey, muted ? 1 : 0);
  s.mixer.SetMuted(muted);
}

int Audio::Requested(std::string_view name) {
  const auto& count = S().requested;
  auto it = count.find(name);
  return it == count.end() ? 0 : it->second;
}

void Audio::Vibrate(int milliseconds) {
  if (milliseconds <= 0 || Muted()) return;
  ++S().vibrations;
  if (TheVibrator()) TheVibrator()(milliseconds);
}

void Audio::SetVibrator(Vibrator vibrator) { TheVibrator() = std::move(vibrator); }

int Audio::Vibrations() { return S().vibrations; }

bool Audio::DeviceOpen() { return S().device != 0; }
Mixer& Audio::GetMixer() { return S().mixer; }

SoundBank& Audio::Bank() {
  LoadBank();
  return S().bank;
}

void Audio::Pump() {
  State& s = S();
  if (s.device == 0) return;
  // Keep about 80 ms queued: enough to ride over a slow frame, little enough to feel instant.
  const Uint32 target = static_cast<Uint32>(SoundBank::kSampleRate * 0.08) * sizeof(int16_t);
  Uint32 queued = SDL_GetQueuedAudioSize(s.device);
  if (queued >= target) return;
  int count = static_cast<int>((target - queued) / sizeof(int16_t));
  s.buffer.resize(static_cast<size_t>(count));
  s.mixer.Mix(s.buffer.data(), count);
  SDL_QueueAudio(s.device, s.buffer.data(), static_cast<Uint32>(count * sizeof(int16_t)));
}

void Audio::Shutdown() {
  State& s = S();
  if (s.pumpId >= 0) PlayerLoop::Remove(s.pumpId);
  if (s.device != 0) {
    SDL_CloseAudioDevice(s.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  s = State();
}

}  // namespace engine
