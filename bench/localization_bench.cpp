// Costs of localization: one label's text of 200 characters with five "[key]" groups, localized
// against a language of 200 keys (what every label pays on each language change), and the start-up
// read of eight language files of 200 keys each, from disk into languages.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/core/extensions.h"
#include "game/core/overrides_installer.h"
#include "game/localization/lang_file.h"
#include "game/localization/language.h"
#include "game/localization/language_manager.h"
#include "game/localization/language_registry.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 200;

// A language file of `keys` entries: keys like "ui.key042", texts of 20-30 characters, a comment now
// and then, as the shipped files look.
std::string MakeFile(int language, int keys) {
  std::string out = fmt::format("# language {}\nLanguage{};l{};{};0\n", language, language, language, language % 42);
  for (int k = 0; k < keys; ++k) {
    if (k % 25 == 0) out += fmt::format("# section {}\n", k / 25);
    out += fmt::format("ui.key{:03}=Text {} of language {} here\n", k, k, language);
  }
  return out;
}

LangDictionary MakeDictionary() {
  LanguageList languages;
  std::vector<LangIssue> issues;
  RegisterLanguageFile(languages, MakeFile(0, kKeys), "bench.txt", nullptr, issues);
  return languages.at(0)->Dictionary;
}

// 200 characters, five of them bracket groups naming keys of the language.
std::string MakeText() {
  std::string text = "Captain, [ui.key007] the harbour at dawn; [ui.key042] cargo waits on the pier and [ui.key120] ";
  text += "the tank needs [ui.key199] before we sail past the lighthouse to [ui.key003] far shore.";
  while (text.size() < 200) text += ' ';
  return text;
}

void BM_LocalizeFiveKeysIn200Chars(benchmark::State& state) {
  const LangDictionary dict = MakeDictionary();
  const std::string text = MakeText();
  for (auto _ : state) {
    std::string out = LocalizeWith(&dict, text);
    benchmark::DoNotOptimize(out);
  }
  state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_LocalizeFiveKeysIn200Chars);

// The same through Extensions::Localize, as labels call it: the manager lookup included.
void BM_ExtensionsLocalizeWithManager(benchmark::State& state) {
  engine::Scene::Active().Clear();
  const fs::path dir = fs::temp_directory_path() / fmt::format("harbor_lang_bench_{}", ::getpid());
  fs::create_directories(dir / "Resources" / "Lang");
  std::ofstream(dir / "Resources" / "Lang" / "L0.txt") << MakeFile(0, kKeys);
  engine::Application::SetContentDir(dir);
  engine::GameObject& g = engine::Scene::Active().CreateGameObject("LanguageManager");
  g.SetActive(false);
  auto& manager = g.AddComponent<LanguageManager>();
  auto overrides = std::make_shared<OverridesInstaller>();
  overrides->LanguageCode = "l0";
  manager.overridesInstaller = overrides;
  g.SetActive(true);
  const std::string text = MakeText();
  if (!manager.Current()) state.SkipWithError("no language");
  for (auto _ : state) {
    std::string out = Extensions::Localize(text);
    benchmark::DoNotOptimize(out);
  }
  engine::Scene::Active().Clear();
  fs::remove_all(dir);
}
BENCHMARK(BM_ExtensionsLocalizeWithManager);

// Start-up: eight files of 200 keys read from the resource folder and registered.
void BM_ReadEightLanguageFilesOf200Keys(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / fmt::format("harbor_lang_bench_files_{}", ::getpid());
  fs::create_directories(dir / "Resources" / "Lang");
  for (int l = 0; l < 8; ++l) std::ofstream(dir / "Resources" / "Lang" / fmt::format("L{}.txt", l)) << MakeFile(l, kKeys);
  engine::Application::SetContentDir(dir);
  std::vector<std::shared_ptr<engine::FontAsset>> fonts{std::make_shared<engine::FontAsset>()};
  for (auto _ : state) {
    LanguageList languages;
    std::vector<LangIssue> issues;
    for (const engine::TextResource& file : engine::Resources::LoadAllText("Lang"))
      RegisterLanguageFile(languages, file.text, file.path, &fonts, issues);
    if (languages.size() != 8 || !issues.empty()) state.SkipWithError("the files did not load cleanly");
    benchmark::DoNotOptimize(languages);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadEightLanguageFilesOf200Keys)->Unit(benchmark::kMillisecond);

// The parse alone, for comparison with the disk read above.
void BM_ParseOneLanguageFileOf200Keys(benchmark::State& state) {
  const std::string text = MakeFile(1, kKeys);
  for (auto _ : state) {
    LangFileParse p = ParseLangFile(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseOneLanguageFileOf200Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
