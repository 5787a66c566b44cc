// Replay files: everything a run needs to be played again frame for frame. The seed, the frame rate,
// the stored values as they were when the scene loaded, every input event with its frame, the number
// of frames, and a hash of the content folder: the same inputs on other content would be another
// game, so such a file is refused rather than played into a different ending.
//   {"replay": 1, "contentHash": "fnv1a64:...", "seed": 3, "fps": 60, "scene": "", "frames": 10800,
//    "prefs": [["CurrentLevel", "int", 1], ["Nick", "text", "Ann"]],
//    "events": [[12, "stick", 0.6, -0.8], [40, "release"], [41, "pointer", 0, 270.0, 88.5, "Began"]]}
#pragma once

#include "app/input_event.h"
#include "engine/prefs/prefs.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ReplayFile {
  static constexpr int kFormat = 1;
  std::string contentHash;
  uint64_t seed = 1;
  float fps = 60;
  std::string scene;  // as --scene gave it; empty = scene 0
  int64_t frames = 0;
  std::vector<engine::PrefEntry> prefs;
  std::vector<InputEvent> events;  // by frame
};

// A hash of every file under `contentDir` (paths and bytes, in path order): "fnv1a64:<16 hex>".
std::string ContentHash(const std::filesystem::path& contentDir);

// Writes through a temporary file so that a failed write leaves no half replay. False with `error`.
bool WriteReplay(const std::filesystem::path& file, const ReplayFile& replay, std::string& error);
// Reads and checks a replay; false with `error` saying where and what.
bool ReadReplay(const std::filesystem::path& file, ReplayFile& out, std::string& error);
// The same for the text of a replay named `name` (in the messages). Every value is held to its
// range: frames to --seconds' longest run, at most 16 events a frame in frame order, integers to 32
// bits, floats finite, a stick within -1..1, a finger 0-9.
bool ParseReplay(const std::string& text, const std::string& name, ReplayFile& out, std::string& error);
