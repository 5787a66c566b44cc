// Where the game finds its content and keeps its data, and the resources it reads by folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class Application {
 public:
  static const std::filesystem::path& ContentDir();  // the content/ folder
  static void SetContentDir(std::filesystem::path dir);
  static const std::filesystem::path& DataDir();  // stored settings, captures
  static void SetDataDir(std::filesystem::path dir);
  // $XDG_DATA_HOME/harbor-run, else ~/.local/share/harbor-run.
  static std::filesystem::path DefaultDataDir();
  static bool Headless();
  static void SetHeadless(bool headless);
  static bool IsEditor() { return false; }  // there is no editor: editor-time reactions run at build
  static std::string Platform();            // "Linux", "Android"...
  static void Quit(int status = 0);
  static bool QuitRequested();
  static int QuitStatus();
};

struct TextResource {
  std::string name;  // file name without extension
  std::string path;  // relative to the content folder, for messages
  std::string text;
};

class Resources {
 public:
  // Every text file of content/Resources/<folder>, in name order.
  static std::vector<TextResource> LoadAllText(const std::string& folder);
};

}  // namespace engine
