// Audio: the game's sound effects and the sea loop, by name.
//   engine::Audio::Play("Coin");          a one-shot
//   engine::Audio::PlayLoop("Sea");       a loop, until StopLoop("Sea")
//   engine::Audio::SetMuted(true);        stored under "SoundMuted", read at the next start
//   engine::Audio::Vibrate(60);           a short buzz of the phone, where the platform has one
// Names come from content/Sounds/Sounds.sounds (see sound_bank.h); an unknown name is logged once
// and otherwise ignored. The device is opened on first use and only in a window: headless runs,
// SDL_AUDIODRIVER=dummy and machines without an output device stay silent and open nothing, though
// names are still checked. Samples are queued from the main thread once a frame (no callback
// thread, nothing to lock), about 80 ms ahead of the speaker.
#pragma once

#include "engine/audio/mixer.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SoundBank;

class Audio {
 public:
  static constexpr const char* kMutedKey = "SoundMuted";
  static constexpr const char* kBankPath = "Sounds/Sounds.sounds";

  static void Play(std::string_view name, float volume = 1);
  static void PlayLoop(std::string_view name, float volume = 1);
  static void StopLoop(std::string_view name);

  static bool Muted();  // the stored flag, read on first use
  static void SetMuted(bool muted);

  // How many times Play asked for `name` since start-up (or Shutdown), heard or not: a headless run
  // or a muted game still asks, so tests and the debug console can see which moments have a sound.
  static int Requested(std::string_view name);

  // A brief vibration of the device (milliseconds), part of the game's sound: nothing while muted.
  // The platform that can vibrate sets the vibrator (the page: navigator.vibrate); elsewhere the
  // request is only counted.
  static void Vibrate(int milliseconds);
  using Vibrator = std::function<void(int milliseconds)>;
  static void SetVibrator(Vibrator vibrator);
  static int Vibrations();  // Vibrate calls that buzzed (not muted) since start-up (or Shutdown)

  static bool DeviceOpen();  // a device is taking our samples
  static Mixer& GetMixer();  // what plays (tests, debug)
  static SoundBank& Bank();  // loaded on first use from the content folder
  static void Pump();        // queues what the device needs; run once a frame when open
  static void Shutdown();    // closes the device, forgets the bank and the voices (tests, exit)
};

}  // namespace engine
