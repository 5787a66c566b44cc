// Languages: the language-file reader and its defects, merging, the bracket substitution, the choice
// of language (override, device, English, none), labels that follow a run-time switch, the shipped
// language files, and Cyrillic text with a flag on screen.
//
// Sections: the file format · registering files · Localize · the language manager in a scene · the
// shipped language files · on screen.
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/offscreen_context.h"
#include "engine/serialize/asset.h"
#include "engine/serialize/content_checks.h"
#include "engine/serialize/content_error.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "game/core/art_installer.h"
#include "game/core/extensions.h"
#include "game/core/overrides_installer.h"
#include "game/localization/device_language.h"
#include "game/localization/lang_file.h"
#include "game/localization/lang_keys.h"
#include "game/localization/language_manager.h"
#include "game/localization/language_registry.h"
#include "game/localization/localize_font_only.h"
#include "game/localization/localize_text.h"
#include "support/world.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Turns the parsed entries into a sorted map, so that two files can be compared by content
// whatever the order of their lines. Line numbers are left out on purpose, since they differ
// between the variants.
std::map<std::string, std::string> EntriesOf(const LangFileParse& p) {
  std::map<std::string, std::string> out;
  for (const auto& e : p.entries) out[e.key] = e.text;
  return out;
}

// ---- the file format -------------------------------------------------------------------------------

TEST(LangFileTest, LineEndingsCommentsAndBlankLinesDoNotChangeTheLanguage) {
  // The plain text is the reference. The second variant adds comments, blank lines and CR LF
  // breaks, and the third uses a lone CR as its break and has none after the last entry.
  const LangFileParse plain = ParseLangFile("English;en;10;0\nui.level=Level\nui.win0=Well done\n");
  const LangFileParse messy = ParseLangFile(
      "# a comment before the header\r\n\r\n   \r\nEnglish;en;10;0\r\n# ui.level=Not this\r\nui.level=Level\r\n\r\n\t\r\nui.win0=Well done\r\n");
  const LangFileParse oldMac = ParseLangFile("English;en;10;0\rui.level=Level\r\rui.win0=Well done");
  for (const LangFileParse* p : {&plain, &messy, &oldMac}) {
    ASSERT_TRUE(p->Usable());
    EXPECT_EQ(p->header->name, "English");
    EXPECT_EQ(p->header->code, "en");
    EXPECT_EQ(p->header->system, 10);
    EXPECT_EQ(p->header->fontIndex, 0);
    EXPECT_EQ(EntriesOf(*p), EntriesOf(plain));
    EXPECT_TRUE(p->diagnostics.empty());
  }
  // Line numbers count the file's own lines, comments and blanks included (CR LF is one break).
  EXPECT_EQ(messy.header->line, 4);
  EXPECT_EQ(messy.entries[1].line, 9);
}

TEST(LangFileTest, LinesOfAnyScriptsWhiteSpaceAreBlank) {
  // No-break, ideographic, em, thin and narrow no-break spaces, and a tab among them: each line is
  // blank, so the header after them is still the header.
  for (const char* blank : {"\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\x83 \t", "\xE2\x80\x89\xE2\x80\xAF", "\xE1\x9A\x80"}) {
    const LangFileParse p = ParseLangFile(std::string(blank) + "\n" + blank + "\r\nEnglish;en;10;0\n" + blank +
                                          "\nui.level=Level\n");
    ASSERT_TRUE(p.Usable()) << "blank line of " << ::testing::PrintToString(std::string(blank));
    EXPECT_EQ(p.header->name, "English");
    EXPECT_EQ(p.header->line, 3);
    EXPECT_EQ(EntriesOf(p), (std::map<std::string, std::string>{{"ui.level", "Level"}}));
    EXPECT_TRUE(p.diagnostics.empty());
  }
  // Characters that only look empty are no white space: a zero-width space, a stray byte.
  for (const char* notBlank : {"\xE2\x80\x8B", "\xC2"}) {
    // The odd line is the first one that is neither blank nor a comment, so it is read as the
    // header. It has a single field, and the real header below cannot rescue the file.
    const LangFileParse p = ParseLangFile(std::string(notBlank) + "\nEnglish;en;10;0\n");
    EXPECT_FALSE(p.Usable()) << "the line of " << ::testing::PrintToString(std::string(notBlank)) << " is the header";
  }
}

TEST(LangFileTest, HeaderAndEntryFieldsAreTakenAsWritten) {
  const LangFileParse p = ParseLangFile(
      "\xEF\xBB\xBFРусский;;ru; 30 ;+0;ignored\n"
      "key = text \n"
      "a=b=c\n"
      "==x==y\n"
      "k=[ui.level]\n");
  // Splitting at the semicolons and dropping the empty field leaves the name, ru, 30, +0 and a
  // fifth field, which is ignored because a header needs four.
  ASSERT_TRUE(p.Usable());
  EXPECT_EQ(p.header->name, "Русский");  // the byte-order mark is no part of the name
  EXPECT_EQ(p.header->code, "ru");       // the empty field is skipped, not counted
  EXPECT_EQ(p.header->system, 30);       // numbers may carry spaces and a sign
  EXPECT_EQ(p.header->fontIndex, 0);
  auto e = EntriesOf(p);
  EXPECT_EQ(e.at("key "), " text ");  // nothing is trimmed
  EXPECT_EQ(e.at("a"), "b");          // the piece after a second '=' is dropped
  EXPECT_EQ(e.at("x"), "y");          // empty pieces are skipped
  // The reader stores bracket groups as plain text; replacing them is the work of Localize, when a
  // label asks for it.
  EXPECT_EQ(e.at("k"), "[ui.level]");
  EXPECT_EQ(e.size(), 4u);
}

// One broken file and what the reader must make of it. A line of 0 means that the defect belongs
// to the file as a whole, and entries counts the pairs that survive.
struct DefectCase {
  const char* name;
  const char* text;
  LangDefect defect;
  int line;
  bool usable;  // the file still gives a language
  size_t entries;
};

class LangDefectTest : public ::testing::TestWithParam<DefectCase> {};

TEST_P(LangDefectTest, IsReportedWithItsLineAndTheRestStillLoads) {
  const DefectCase& c = GetParam();
  const LangFileParse p = ParseLangFile(c.text);
  EXPECT_EQ(p.Usable(), c.usable);
  EXPECT_EQ(p.entries.size(), c.entries);
  // Exactly one diagnostic is allowed: a broken header must not set off further complaints about
  // the entries below it.
  ASSERT_EQ(p.diagnostics.size(), 1u);
  EXPECT_EQ(p.diagnostics[0].defect, c.defect);
  EXPECT_EQ(p.diagnostics[0].line, c.line);
  EXPECT_FALSE(p.diagnostics[0].message.empty());
  // A line without a pair is reported as a note; every other defect in the table counts as an
  // error.
  EXPECT_EQ(p.diagnostics[0].IsError(), c.defect != LangDefect::NoPair);
}

INSTANTIATE_TEST_SUITE_P(
    Defects, LangDefectTest,
    ::testing::Values(DefectCase{"ShortHeader", "English;en;10\nk=v\n", LangDefect::ShortHeader, 1, false, 0},
                      DefectCase{"ShortHeaderEmptyFields", "# c\nEnglish;;en;;10;\nk=v\n", LangDefect::ShortHeader, 2, false, 0},
                      DefectCase{"NumberIsText", "English;en;ten;0\nk=v\n", LangDefect::HeaderNotNumber, 1, false, 0},
                      DefectCase{"FontIsFraction", "English;en;10;0.5\nk=v\n", LangDefect::HeaderNotNumber, 1, false, 0},
                      DefectCase{"NumberTooBig", "English;en;2147483648;0\nk=v\n", LangDefect::HeaderNotNumber, 1, false, 0},
                      DefectCase{"NothingLeft", "# only a comment\r\n\r\n  \t\n", LangDefect::EmptyFile, 0, false, 0},
                      DefectCase{"EmptyText", "", LangDefect::EmptyFile, 0, false, 0},
                      DefectCase{"KeyTwice", "English;en;10;0\nk=first\nk=second\nj=v\n", LangDefect::DuplicateKey, 3, true, 2},
                      DefectCase{"NoEquals", "English;en;10;0\nk=v\njust words\n", LangDefect::NoPair, 3, true, 1},
                      DefectCase{"NothingAfterEquals", "English;en;10;0\nk=\nj=v\n", LangDefect::NoPair, 2, true, 1},
                      DefectCase{"OnlyEquals", "English;en;10;0\n===\nj=v\n", LangDefect::NoPair, 2, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A rejected number comes back as no value and not as 0, because 0 is a valid font index. Spaces
// may stand around the digits but not between them, as "4 2" shows.
TEST(LangFileTest, NumbersAreWhole32BitDecimalsWithOptionalSpaces) {
  EXPECT_EQ(ParseLangNumber(" 42\t"), 42);
  EXPECT_EQ(ParseLangNumber("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseLangNumber("+7"), 7);
  for (const char* bad : {"", "  ", "4 2", "0x10", "1e3", "+", "-", "++1", "12a"})
    EXPECT_EQ(ParseLangNumber(bad), std::nullopt) << bad;
}

// ---- registering files -----------------------------------------------------------------------------

TEST(LanguageRegistryTest, FilesOfOneNameMergeAndTheFirstHeaderWins) {
  // The two fonts are never loaded. Only their addresses matter, to tell which of them a language
  // was given.
  auto fontA = std::make_shared<engine::FontAsset>(), fontB = std::make_shared<engine::FontAsset>();
  std::vector<std::shared_ptr<engine::FontAsset>> fonts{fontA, fontB};
  LanguageList languages;
  std::vector<LangIssue> issues;
  auto first = RegisterLanguageFile(languages, "English;en;10;0\nui.level=Level\nui.fuel=Fuel\n", "Lang/a.txt", &fonts, issues);
  // The second file has the same name but another code, number and font index. All three are
  // ignored in favour of the first header, and only its new key ui.win0 is added.
  auto second = RegisterLanguageFile(languages, "English;xx;99;1\nui.win0=Yay\nui.fuel=Gas\n", "Lang/b.txt", &fonts, issues);
  ASSERT_TRUE(first);
  // Registering returns the language the file went into, so two files of one name give the same
  // pointer.
  EXPECT_EQ(first, second);
  ASSERT_EQ(languages.size(), 1u);
  const Language& en = *languages[0];
  EXPECT_EQ(en.Code, "en");
  EXPECT_EQ(en.System, 10);
  EXPECT_EQ(en.Font, fontA);
  // Two keys from the first file and one from the second make three; the repeated ui.fuel adds
  // none.
  EXPECT_EQ(en.Dictionary.size(), 3u);
  EXPECT_EQ(en.Dictionary.at("ui.win0"), "Yay");
  // A key that two files of one language give keeps its first text; the repeat is an error line.
  EXPECT_EQ(en.Dictionary.at("ui.fuel"), "Fuel");
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(issues[0].defect, LangDefect::KeyInTwoFiles);
  EXPECT_EQ(issues[0].ToString().substr(0, 13), "Lang/b.txt:3:");
}

TEST(LanguageRegistryTest, AFontIndexOutsideTheListSkipsTheFileAndNoListLoadsWithoutFonts) {
  std::vector<std::shared_ptr<engine::FontAsset>> fonts{std::make_shared<engine::FontAsset>()};
  LanguageList languages;
  std::vector<LangIssue> issues;
  // With a single font only index 0 is valid, so 1 is one past the end and -1 lies before the
  // start. A refused file leaves no half-made language in the list.
  EXPECT_FALSE(RegisterLanguageFile(languages, "German;de;15;1\nk=v\n", "Lang/de.txt", &fonts, issues));
  EXPECT_FALSE(RegisterLanguageFile(languages, "German;de;15;-1\nk=v\n", "Lang/de2.txt", &fonts, issues));
  EXPECT_TRUE(languages.empty());
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues[0].defect, LangDefect::FontIndex);
  EXPECT_THAT(issues[0].ToString(), HasSubstr("Lang/de.txt:1:"));
  EXPECT_THAT(issues[0].message, HasSubstr("valid indices are 0 to 0"));

  // A null list means that no fonts are available at all. The index then has nothing to be checked
  // against, so even 3 passes and the language is left without a font.
  auto de = RegisterLanguageFile(languages, "German;de;15;3\nk=v\n", "Lang/de.txt", nullptr, issues);
  ASSERT_TRUE(de);
  EXPECT_EQ(de->Font, nullptr);
  EXPECT_EQ(issues.size(), 2u);
}

// ---- Localize --------------------------------------------------------------------------------------

struct LocalizeCase {
  const char* original;
  const char* want;
};

TEST(LocalizeTest, BracketGroupsAreReplacedOnceAndEverythingElseIsCopied) {
  // The odd keys are there for the hard cases: the text of loop itself contains a group, which
  // would show a second scan, and a[b has a bracket inside the key.
  const LangDictionary dict{{"ui.level", "Level"}, {"loop", "[ui.level]"}, {"a[b", "AB"}, {"", "EMPTY"}};
  const LocalizeCase cases[] = {
      {"[ui.level] 7", "Level 7"},
      {"ui.level", "Level"},     // the whole text is a key
      {"[nokey] 7", "nokey 7"},  // a missing key shows itself
      {"nokey", "nokey"},        // a text that is no key comes back unchanged
      {"[ui.level] [ui.level]", "Level Level"},
      {"[loop]!", "[ui.level]!"},      // inserted texts are not scanned again
      {"[a[b]", "AB"},                 // a '[' inside an open group is part of the key
      {"x [ui.level", "x [ui.level"},  // an unclosed '[' and what follows stay
      {"[ui.level] and [open", "Level and [open"},
      {"[]", "EMPTY"},
      {"]ui.level[", "]ui.level["},
      {"", "EMPTY"},
  };
  // The dictionary goes in as a pointer because having no language is an allowed state, used just
  // below.
  for (const auto& c : cases) EXPECT_EQ(LocalizeWith(&dict, c.original), c.want) << c.original;
  // Without a language every key shows itself.
  EXPECT_EQ(LocalizeWith(nullptr, "[ui.level] 7"), "ui.level 7");
  EXPECT_EQ(LocalizeWith(nullptr, "ui.level"), "ui.level");
}

TEST(DeviceLanguageTest, LocaleNamesMapToDeviceLanguageNumbers) {
  // The language part is matched without regard to case, with an underscore or a hyphen after it;
  // encoding and modifier do not matter. The region counts for Chinese, where TW means
  // traditional, CN simplified, and no region plain Chinese.
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"ru_RU.UTF-8", SystemLanguage::Russian},
      {"de_DE@euro", SystemLanguage::German},
      {"pt_BR", SystemLanguage::Portuguese},
      {"es-MX", SystemLanguage::Spanish},
      {"FR_fr", SystemLanguage::French},
      {"it", SystemLanguage::Italian},
      {"tr_TR.UTF-8", SystemLanguage::Turkish},
      {"en_GB.UTF-8", SystemLanguage::English},
      {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
      {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::Chinese},
      {"nb_NO", SystemLanguage::Norwegian},
      {"C", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"xx_YY", SystemLanguage::Unknown},
  };
  for (const auto& [locale, want] : cases) EXPECT_EQ(SystemLanguageFromLocale(locale), want) << locale;
  // The numeric values are part of the file format: the Russian file names its device language as
  // 30 in the header. Renumbering the enum would break the match between device and file.
  EXPECT_EQ(int(SystemLanguage::Russian), 30);
  EXPECT_EQ(int(SystemLanguage::Unknown), 42);
}

// ---- the language manager in a scene --------------------------------------------------------------

engine::GameObject& MakeUi(const std::string& name, engine::Transform* parent, engine::Vec2 position, engine::Vec2 size) {
  // The object is built with a RectTransform from the start, and the scene takes ownership of it.
  // The returned reference stays valid only until the scene destroys the object.
  engine::GameObject& g = engine::Scene::Active().Adopt(
      std::make_unique<engine::GameObject>(name, std::make_unique<engine::RectTransform>()), parent);
  // The cast is sound only because the object was created with a RectTransform just above.
  auto& rt = static_cast<engine::RectTransform&>(g.transform());
  // With anchors and pivot at zero, the position is the distance from the parent's corner to the
  // element's own corner. The pixel tests can then use the same numbers for their scans.
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({0, 0});
  rt.SetPivot({0, 0});
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return g;
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
 public:
  // A null argument unsets the variable and an empty string sets it to empty, which are two
  // different cases for the language choice. All three old values are saved before the first one
  // is changed.
  LocaleEnv(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      // The value is copied into a string because the pointer from getenv may not survive the
      // setenv calls that follow. An unset variable is kept as no value, so that it is unset again
      // later and not left empty.
      saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    Set("LC_ALL", lcAll);
    Set("LC_MESSAGES", lcMessages);
    Set("LANG", lang);
  }
  ~LocaleEnv() {
    // The saved values are in the order of kNames, so one index serves both lists.
    for (size_t i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    // The last argument makes setenv overwrite a value that is already there.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// The two texts carry the same keys but different font indices, 0 and 1, so a switch of language
// can be seen in both the text and the font of a label.
constexpr const char* kEnglish = "English;en;10;0\nui.level=Level\nui.tap_to_start=Tap to start\n";
constexpr const char* kRussian = "# Russian\nРусский;ru;30;1\nui.level=Уровень\nui.tap_to_start=Нажмите, чтобы начать\n";

// Each test writes its own language files into a temporary content folder and then creates the
// manager, which reads them. Files, locale variables and log capture therefore have to be in place
// before Manager is called.
class LanguageManagerTest : public engine::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The process id in the name keeps test processes that run side by side out of each other's
    // files. A folder left over under the same name is deleted first.
    dir = fs::temp_directory_path() / fmt::format("harbor_lang_test_{}", ::getpid());
    fs::remove_all(dir);
    fs::create_directories(dir / "Resources" / "Lang");
    engine::Application::SetContentDir(dir);
    // Both assets load the same font file but are separate objects, so comparing pointers still
    // tells which language's font a label has.
    for (auto* f : {&fontEn, &fontRu}) {
      *f = std::make_shared<engine::FontAsset>();
      std::string error;
      ASSERT_TRUE((*f)->LoadFace(fs::path(HARBOR_SOURCE_CONTENT) / "Fonts/DejaVuSans.ttf", error)) << error;
    }
    art = std::make_shared<ArtInstaller>();
    // The position in this list is the font index that the headers use: 0 for English and 1 for
    // Russian.
    art->LanguageFonts = {fontEn, fontRu};
    overrides = std::make_shared<OverridesInstaller>();
  }
  void TearDown() override {
    // The world goes first, so no scene object is left when the content folder is switched back
    // and the temporary files are deleted.
    WorldTest::TearDown();
    engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode writes the bytes as given, so line breaks and deliberately broken UTF-8 reach
    // the reader unchanged.
    std::ofstream(dir / "Resources" / "Lang" / name, std::ios::binary) << text;
  }
  // The manager on an inactive object, so that its fields are set before its one-time set-up.
  LanguageManager& Manager(std::string code = "system", bool withArt = true) {
    // The code "system" follows the device, and anything else is an override. The settings object
    // is shared by all managers of a test, so each call sets the code afresh.
    overrides->LanguageCode = std::move(code);
    engine::GameObject& g = scene().CreateGameObject("LanguageManager");
    g.SetActive(false);
    auto& m = g.AddComponent<LanguageManager>();
    m.overridesInstaller = overrides;
    if (withArt) m.artInstaller = art;
    // Activating the object runs the set-up: when this call returns, the files are read and the
    // language is chosen.
    g.SetActive(true);
    return m;
  }
  engine::TextLabel& Label(const std::string& name, const std::string& text) {
    engine::GameObject& g = MakeUi(name, nullptr, {0, 0}, {100, 40});
    auto& label = g.AddComponent<engine::TextLabel>();
    label.SetText(text);
    return label;
  }
  // The pointer belongs to the current language's own string, so it is meant to be compared at
  // once and not kept.
  const char* CurrentCode(LanguageManager& m) { return m.Current() ? m.Current()->Code.c_str() : "(none)"; }

  fs::path dir;
  std::shared_ptr<engine::FontAsset> fontEn, fontRu;
  std::shared_ptr<ArtInstaller> art;
  std::shared_ptr<OverridesInstaller> overrides;
};

TEST_F(LanguageManagerTest, TheOverrideTheDeviceOrEnglishPicksTheLanguage) {
  Write("English.txt", kEnglish);
  Write("Russian.txt", kRussian);
  struct Case {
    const char* code;
    const char *lcAll, *lcMessages, *lang;
    const char* want;
  } cases[] = {
      {"system", "ru_RU.UTF-8", nullptr, "en_US.UTF-8", "ru"},  // LC_ALL first
      {"system", "", "ru_RU", "en_US", "ru"},                   // an empty variable counts as unset
      {"system", nullptr, nullptr, "ru_RU.UTF-8", "ru"},
      {"system", nullptr, nullptr, "ja_JP.UTF-8", "en"},  // no file for the device's language
      {"system", nullptr, nullptr, nullptr, "en"},
      {"ru", nullptr, nullptr, "en_US", "ru"},  // the override beats the device
      {"RU", nullptr, nullptr, "ru_RU", "en"},  // codes compare exactly
      {"de", nullptr, nullptr, "ru_RU", "en"},  // an override no file carries
  };
  for (const Case& c : cases) {
    // Every pass builds a new manager. The reset removes the one from the case before, so that two
    // never share a world.
    engine::testing::ResetWorld();
    // The variables are set before the manager is created, because it consults the locale during
    // its set-up. They go back to their old values at the end of each pass.
    LocaleEnv env(c.lcAll, c.lcMessages, c.lang);
    LanguageManager& m = Manager(c.code);
    EXPECT_STREQ(CurrentCode(m), c.want) << c.code << " " << (c.lang ? c.lang : "-");
    // Both languages are loaded whichever is chosen, so the game can still switch at run time.
    EXPECT_EQ(m.Languages.size(), 2u);
  }
}

TEST_F(LanguageManagerTest, BrokenFilesAreSkippedWithTheirFileAndLineAndTheRestLoads) {
  Write("English.txt", std::string(kEnglish) + "broken line\nui.level=Again\n");
  Write("a_short.txt", "Short;sh\nk=v\n");
  Write("b_nan.txt", "Bad;bb;thirty;0\nk=v\n");
  Write("c_font.txt", "Fonty;ff;1;9\nk=v\n");
  Write("d_empty.txt", "# nothing\n\n");
  // This file is sound by itself. Its second line repeats a key that English.txt already gave,
  // which is an error, while ui.win0 is new and gets merged.
  Write("e_more_english.txt", "English;en;10;0\nui.level=Twice\nui.win0=Yay\n");
  // The capture must exist before the manager does, since the messages are written while the files
  // are read.
  engine::LogCapture log;
  LocaleEnv env(nullptr, nullptr, "en_US");
  LanguageManager& m = Manager();
  ASSERT_EQ(m.Languages.size(), 1u);
  EXPECT_STREQ(CurrentCode(m), "en");
  EXPECT_EQ(m.GetValue("ui.level"), "Level");
  EXPECT_EQ(m.GetValue("ui.win0"), "Yay");
  for (const char* want :
       {"Resources/Lang/a_short.txt:1:", "Resources/Lang/b_nan.txt:1:", "Resources/Lang/c_font.txt:1:",
        "Resources/Lang/d_empty.txt:", "Resources/Lang/English.txt:5:", "Resources/Lang/e_more_english.txt:2:"})
    EXPECT_TRUE(log.Contains(want)) << want;
  // The six are the short header, the number that is text, the font index 9 with only two fonts,
  // the file without a header, the key repeated within English.txt and the key repeated across two
  // files.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 6);  // the line without '=' is a note, the rest errors
  EXPECT_TRUE(log.Contains("Resources/Lang/English.txt:4: the line has no key=text pair"));
}

TEST_F(LanguageManagerTest, WithoutAnyLanguageKeysShowThemselvesAndLabelsKeepTheirFont) {
  // The folder's only file has a header of two fields, so it is skipped and the list of languages
  // stays empty.
  Write("broken.txt", "Short;sh\n");
  engine::LogCapture log;
  LanguageManager& m = Manager();
  EXPECT_TRUE(m.Languages.empty());
  EXPECT_EQ(m.Current(), nullptr);
  EXPECT_EQ(m.GetValue("ui.level"), "ui.level");
  EXPECT_EQ(Extensions::Localize("[ui.level] 2"), "ui.level 2");
  EXPECT_TRUE(log.Contains("no language could be read"));

  // The label gets a font of its own here, so that the check can tell a kept font from one that
  // was cleared.
  auto own = std::make_shared<engine::FontAsset>();
  engine::TextLabel& label = Label("Label", "[ui.level] 2");
  label.SetFont(own);
  label.gameObject().AddComponent<LocalizeText>();
  engine::testing::RunFrames(1);
  EXPECT_EQ(label.Text(), "ui.level 2");
  EXPECT_EQ(label.FontRef(), own);
  // Setting an empty pointer must still be handled by the labels: their callback runs with no
  // language to read a dictionary or a font from.
  m.SetLanguage(LanguageManager::LanguagePtr());  // writing "no language" again redraws the same
  EXPECT_EQ(label.Text(), "ui.level 2");
}

TEST_F(LanguageManagerTest, WithoutArtSettingsLanguagesLoadAndLabelsKeepTheirFont) {
  Write("English.txt", kEnglish);
  engine::LogCapture log;
  LanguageManager& m = Manager("en", /*withArt=*/false);
  ASSERT_STREQ(CurrentCode(m), "en");
  // Without art settings there is no font list, so the header's font index goes unchecked and the
  // language has no font to hand out.
  EXPECT_EQ(m.Current()->Font, nullptr);
  EXPECT_TRUE(log.Contains("no artInstaller"));
  auto own = std::make_shared<engine::FontAsset>();
  engine::TextLabel& label = Label("Label", "ui.level");
  label.SetFont(own);
  // The text is taken from the dictionary, but a language without a font must not replace the
  // label's font with null.
  Extensions::SetLocalizedText(label, "ui.level");
  EXPECT_EQ(label.Text(), "Level");
  EXPECT_EQ(label.FontRef(), own);
}

TEST_F(LanguageManagerTest, SwitchingTheLanguageRedrawsEverySubscribedLabel) {
  Write("English.txt", kEnglish);
  Write("Russian.txt", kRussian);
  LocaleEnv env(nullptr, nullptr, "en_US.UTF-8");
  LanguageManager& m = Manager();
  ASSERT_STREQ(CurrentCode(m), "en");

  engine::TextLabel& level = Label("Level", "[ui.level] 3");
  // The component is added after the text is set, because that text is the pattern it translates.
  // Labels whose text came later would have nothing to look up.
  level.gameObject().AddComponent<LocalizeText>();
  engine::TextLabel& tap = Label("Tap", "ui.tap_to_start");
  tap.gameObject().AddComponent<LocalizeText>();
  engine::TextLabel& missing = Label("Missing", "[no.such.key]!");
  missing.gameObject().AddComponent<LocalizeText>();
  engine::TextLabel& number = Label("Number", "1234");
  number.gameObject().AddComponent<LocalizeFontOnly>();
  // The labels are first drawn in the current language during this frame. From then on they follow
  // the manager without waiting for another one.
  engine::testing::RunFrames(1);
  EXPECT_EQ(level.Text(), "Level 3");
  EXPECT_EQ(tap.Text(), "Tap to start");
  EXPECT_EQ(missing.Text(), "no.such.key!");
  for (auto* l : {&level, &tap, &missing, &number}) EXPECT_EQ(l->FontRef(), fontEn) << l->gameObject().Name();

  // No frame runs between this call and the checks, so the labels must be redrawn within the call
  // itself.
  ASSERT_TRUE(m.SetLanguage([](const Language& l) { return l.Code == "ru"; }));
  EXPECT_EQ(level.Text(), "Уровень 3");
  EXPECT_EQ(tap.Text(), "Нажмите, чтобы начать");
  EXPECT_EQ(missing.Text(), "no.such.key!");
  EXPECT_EQ(number.Text(), "1234");  // the font-only label keeps its text
  for (auto* l : {&level, &tap, &missing, &number}) EXPECT_EQ(l->FontRef(), fontRu) << l->gameObject().Name();

  // A predicate nothing matches changes nothing; English comes back through the default.
  EXPECT_FALSE(m.SetLanguage([](const Language& l) { return l.Code == "de"; }));
  EXPECT_EQ(level.Text(), "Уровень 3");
  ASSERT_TRUE(m.SetDefaultLanguage());
  // The label now showing the Russian word has no bracket group left in it. The English text can
  // come back only because the component keeps the original "[ui.level] 3" and translates that
  // each time.
  EXPECT_EQ(level.Text(), "Level 3");
  EXPECT_EQ(tap.FontRef(), fontEn);

  // A label that is gone takes its callback with it: the next switch must not reach it.
  const size_t before = m.CurrentLanguage.SubscriberCount();
  // From here on the reference tap is dangling, so only the other labels may be used below.
  scene().DestroyImmediate(&tap.gameObject());
  // The count falls by exactly one: the destroyed label's callback is gone and those of the other
  // three remain.
  EXPECT_EQ(m.CurrentLanguage.SubscriberCount(), before - 1);
  m.SetLanguage([](const Language& l) { return l.Code == "ru"; });
  EXPECT_EQ(level.Text(), "Уровень 3");
}

TEST_F(LanguageManagerTest, TheContentCheckListsEveryDefectWithItsFileAndLine) {
  // Runs the registered check of that name, as the content checker would, and returns its errors
  // as the lines a person would read.
  auto check = [] {
    std::vector<engine::ContentError> errors;
    for (const auto& c : engine::ContentChecks::All())
      if (c.name == "language files") c.check(errors);
    std::vector<std::string> lines;
    for (const auto& e : errors) lines.push_back(e.ToString());
    return lines;
  };
  // The art settings name the one font the headers may point at.
  fs::create_directories(dir / "Settings");
  // The font is copied in because the settings name it by a path within the content folder, which
  // is the temporary one here.
  fs::copy_file(fs::path(HARBOR_SOURCE_CONTENT) / "Fonts/DejaVuSans.ttf", dir / "DejaVuSans.ttf");
  std::ofstream(dir / "Settings/ArtInstaller.json") << R"({"type": "ArtInstaller", "LanguageFonts": ["DejaVuSans.ttf"]})";
  // Two kinds of emptiness are told apart: without the Resources folder there is nothing to check,
  // while a language folder with no file in it is an error.
  fs::remove_all(dir / "Resources");
  EXPECT_TRUE(check().empty());  // content without a language folder has no texts to check
  fs::create_directories(dir / "Resources" / "Lang");
  EXPECT_THAT(check(), ::testing::ElementsAre(HasSubstr("there is no language file")));

  // English is the yardstick for the others. It also lacks ui.tap_to_start, which the game itself
  // asks for, so it earns a complaint of its own.
  Write("English.txt", "English;en;10;0\nui.level=Level\nui.fuel=Fuel\n");
  Write("German.txt", "Deutsch;de;15;0\nui.level=Level\nui.extra=Extra\nui.level=Nochmal\nkein Paar\n");
  // The first text is valid but uses characters that the copied font cannot draw. The second
  // starts with the byte FF, which never occurs in UTF-8.
  Write("Japanese.txt", "Japanese;ja;22;0\nui.level=レベル\nui.fuel=\xff燃料\n");
  Write("Short.txt", "Short;sh\n");
  Write("Nan.txt", "Nan;nn;x;0\n");
  Write("Font.txt", "Font;ff;1;2\n");
  Write("Empty.txt", "# nothing\n");
  // The lines are searched and not compared as a whole, so their order and any further messages do
  // not matter to the test.
  std::vector<std::string> lines = check();
  for (
      const char* want : {
          "Resources/Lang/Short.txt:1: language file: the header needs four",
          "Resources/Lang/Nan.txt:1: language file: the header's device-language number \"x\" is not a whole number",
          "Resources/Lang/Font.txt:1: language file: the font index 2 names no language font",
          "Resources/Lang/Empty.txt: language file: the file holds no header",
          "Resources/Lang/German.txt:4: language file: the key \"ui.level\" was given before",
          "Resources/Lang/German.txt:5: language file: the line has no key=text pair",
          "Resources/Lang/German.txt: language file: Deutsch lacks the key \"ui.fuel\" that English has",
          "Resources/Lang/German.txt:3: language file: the key \"ui.extra\" of Deutsch is not in English",
          "Resources/Lang/English.txt: language file: English lacks the key \"ui.tap_to_start\" that the game asks for",
          "Resources/Lang/Japanese.txt:2: language file: the font of Japanese has no glyph for U+30EC (\"レ\") in the text of \"ui.level\"",
          "Resources/Lang/Japanese.txt:3: language file: the text of \"ui.fuel\" is not valid UTF-8",
      })
    EXPECT_THAT(lines, ::testing::Contains(HasSubstr(want))) << want;
}

// ---- the shipped language files --------------------------------------------------------------------

TEST(ShippedLanguagesTest, SeventeenLanguagesWithEveryKeyAndAFontThatDrawsEveryCharacter) {
  // This suite has no fixture, so it clears the world and points the content folder at the shipped
  // files by itself.
  engine::testing::ResetWorld();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  std::vector<engine::ContentError> errors;
  auto art = engine::Assets::Load<ArtInstaller>("Settings/ArtInstaller.json", &errors);
  ASSERT_TRUE(art);
  ASSERT_TRUE(errors.empty());
  ASSERT_EQ(art->LanguageFonts.size(), 6u);  // Latin and Cyrillic, Japanese, Korean, Chinese, Arabic, Devanagari
  std::vector<std::shared_ptr<engine::FontAsset>> fonts;
  for (const auto& f : art->LanguageFonts) {
    ASSERT_TRUE(f.Get() && f.Get()->Valid()) << (f ? f->AssetPath() : std::string("(none)"));
    ASSERT_TRUE(f.Get()->Sprites()) << (f ? f->AssetPath() : std::string("(none)"));
    EXPECT_EQ(f.Get()->Sprites()->Count(), 20);  // the flags of the name tags, in every language
    // The shared pointers keep the fonts alive for the whole test; the map below compares their
    // raw addresses.
    fonts.push_back(f.Shared());
  }

  LanguageList languages;
  std::vector<LangIssue> issues;
  for (const auto& file : engine::Resources::LoadAllText("Lang"))
    RegisterLanguageFile(languages, file.text, file.path, &fonts, issues);
  // Each issue becomes a failure of its own and the test goes on, so one run lists every defect in
  // the shipped files.
  for (const auto& i : issues) ADD_FAILURE() << i.ToString();

  // The map ties each code to its device-language number and its font object. Comparing it whole
  // catches a missing or additional code as well as a wrong number or font.
  std::map<std::string, std::pair<int, engine::FontAsset*>> codes;
  for (const auto& l : languages) codes[l->Code] = {l->System, l->Font.get()};
  auto font = [&](size_t i) { return fonts[i].get(); };
  EXPECT_EQ(codes, (std::map<std::string, std::pair<int, engine::FontAsset*>>{{"de", {15, font(0)}},
                                                                              {"en", {10, font(0)}},
                                                                              {"es", {34, font(0)}},
                                                                              {"fr", {14, font(0)}},
                                                                              {"it", {21, font(0)}},
                                                                              {"pt", {28, font(0)}},
                                                                              {"ru", {30, font(0)}},
                                                                              {"tr", {37, font(0)}},
                                                                              {"ja", {22, font(1)}},
                                                                              {"ko", {23, font(2)}},
                                                                              {"zh", {40, font(3)}},
                                                                              {"ar", {1, font(4)}},
                                                                              {"hi", {43, font(5)}},
                                                                              {"id", {20, font(0)}},
                                                                              {"vi", {39, font(0)}},
                                                                              {"pl", {27, font(0)}},
                                                                              {"nl", {9, font(0)}}}));

  // The keys the game asks for are the fixed ones and the numbered win texts, whose numbers run
  // from 0 to WinTextCount - 1.
  std::vector<std::string> required(LangKeys::kFixed.begin(), LangKeys::kFixed.end());
  for (int i = 0; i < LangKeys::WinTextCount; ++i) required.push_back(fmt::format("{}{}", LangKeys::WinPrefix, i));
  // A plain pointer is enough, because the list keeps the language alive until the test ends.
  const Language* en = nullptr;
  for (const auto& l : languages)
    if (l->Code == "en") en = l.get();
  ASSERT_TRUE(en);
  for (const auto& l : languages) {
    // An equal count, together with the check below that every key is also in English, means that
    // the two sets of keys are the same.
    EXPECT_EQ(l->Dictionary.size(), en->Dictionary.size()) << l->Name;
    for (const auto& key : required) EXPECT_TRUE(l->Dictionary.contains(key)) << l->Name << " lacks " << key;
    for (const auto& [key, text] : l->Dictionary) {
      EXPECT_TRUE(en->Dictionary.contains(key)) << l->Name << " has " << key;
      // Every character must have a glyph: a missing one draws as a box on the player's screen.
      for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length of the character: below 80 hex one byte, below E0 two,
        // below F0 three, otherwise four.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: five of a two-byte character, four of
        // three, three of four. For レ, bytes E3 83 AC, the lead gives 3; adding six bits from each
        // following byte gives C3 and then 30EC.
        uint32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
        EXPECT_TRUE(l->Font->CanDraw(cp)) << l->Name << " " << key << ": U+" << std::hex << cp;
        i += size_t(n);
      }
    }
  }
  // The translations are translations: the Russian level word is Cyrillic, not a copy of English.
  for (const auto& l : languages) {
    if (l->Code == "ru") {
      EXPECT_EQ(l->Dictionary.at("ui.level"), "Уровень");
    }
    if (l->Code == "ja") {
      EXPECT_EQ(l->Dictionary.at("ui.level"), "レベル");
    }
    if (l->Code == "ar") {
      EXPECT_EQ(l->Dictionary.at("ui.buy"), "شراء");
    }
    if (l->Code == "hi") {
      EXPECT_EQ(l->Dictionary.at("ui.fuel"), "ईंधन");
    }
    // French spaces its "!" and "?": with a plain space the layout may wrap the mark onto a line alone.
    if (l->Code == "fr") {
      // The searches are for the plain space. The expected title below has U+00A0 before its mark,
      // the no-break space that keeps the two on one line.
      for (const auto& [key, text] : l->Dictionary) {
        EXPECT_EQ(text.find(" !"), std::string::npos) << key << ": " << text;
        EXPECT_EQ(text.find(" ?"), std::string::npos) << key << ": " << text;
      }
      EXPECT_EQ(l->Dictionary.at("ui.lose_title"), "Pas de chance\u00A0!");
    }
  }
}

// The game's own language manager over the shipped files, on a device of `locale`.
std::string StartLanguage(const char* locale) {
  engine::testing::ResetWorld();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  // Only LC_ALL is set and the other two variables are unset, so the machine's own locale cannot
  // leak into the result.
  LocaleEnv env(locale, nullptr, nullptr);
  engine::GameObject& lm = engine::Scene::Active().CreateGameObject("LanguageManager");
  // The object is inactive while its two settings are assigned, since activating it runs the
  // set-up that reads them.
  lm.SetActive(false);
  auto& manager = lm.AddComponent<LanguageManager>();
  std::vector<engine::ContentError> errors;
  manager.artInstaller = engine::Assets::Load<ArtInstaller>("Settings/ArtInstaller.json", &errors);
  manager.overridesInstaller = engine::Assets::Load<OverridesInstaller>("Settings/OverridesInstaller.json", &errors);
  lm.SetActive(true);
  // The code is returned by value, so it outlasts the manager, which the next call's reset
  // removes.
  return manager.Current() ? manager.Current()->Code : "(none)";
}

TEST(ShippedLanguagesTest, EachPhonesLocaleStartsTheGameInItsLanguage) {
  // The device's number must match a file exactly. That is why zh_TW gets English although a
  // Chinese file exists: traditional and simplified Chinese are different numbers.
  const std::pair<const char*, const char*> cases[] = {
      {"ja_JP.UTF-8", "ja"}, {"ko_KR.UTF-8", "ko"}, {"zh_CN.UTF-8", "zh"}, {"ar_EG.UTF-8", "ar"},
      {"hi_IN.UTF-8", "hi"}, {"vi_VN.UTF-8", "vi"}, {"id_ID.UTF-8", "id"}, {"pl_PL.UTF-8", "pl"},
      {"nl_NL.UTF-8", "nl"}, {"ru_RU.UTF-8", "ru"}, {"ja-JP", "ja"},  // as a browser names it
      {"C", "en"},  // an unknown language is English, not the first file without a number of its own
      {"th_TH.UTF-8", "en"}, {"zh_TW.UTF-8", "en"},  // no Thai, no Traditional Chinese yet
  };
  for (const auto& [locale, code] : cases) EXPECT_EQ(StartLanguage(locale), code) << locale;
}

// ---- on screen -------------------------------------------------------------------------------------

TEST(LocalizationPixelTest, CyrillicTextAndAFlagFromTheLanguageFontShowOnScreen) {
  engine::testing::ResetWorld();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  auto ctx = std::make_unique<engine::testing::OffscreenContext>(540, 960);
  if (!ctx->Ok()) {
    // Without a GL context the test is skipped only if the variable announces such a machine.
    // Anywhere else the failure is reported, so a broken graphics set-up does not pass unnoticed.
    if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
    FAIL() << "no offscreen GL ES context";
  }
  LocaleEnv env("ru_RU.UTF-8", nullptr, nullptr);
  engine::Scene& scene = engine::Scene::Active();
  engine::GameObject& lm = scene.CreateGameObject("LanguageManager");
  lm.SetActive(false);
  auto& manager = lm.AddComponent<LanguageManager>();
  std::vector<engine::ContentError> errors;
  manager.artInstaller = engine::Assets::Load<ArtInstaller>("Settings/ArtInstaller.json", &errors);
  manager.overridesInstaller = engine::Assets::Load<OverridesInstaller>("Settings/OverridesInstaller.json", &errors);
  lm.SetActive(true);
  ASSERT_TRUE(manager.Current());
  ASSERT_EQ(manager.Current()->Code, "ru");

  // The canvas is as large as the image and its scale is fixed, so one layout unit is one pixel.
  // The label at (20, 400) of size 500 by 120 can then be scanned with those same numbers.
  engine::GameObject& canvas = MakeUi("Canvas", nullptr, {0, 0}, {540, 960});
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::CanvasScaler>().SetMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
  engine::GameObject& g = MakeUi("Tag", &canvas.transform(), {20, 400}, {500, 120});
  auto& label = g.AddComponent<engine::TextLabel>();
  label.SetFontSize(80);
  label.SetColor(engine::Color(1, 1, 1));
  label.SetText("<sprite=0>[ui.level]");  // flag 0 is Russia's: white, blue and red stripes
  g.AddComponent<LocalizeText>();
  engine::testing::RunFrames(1);
  // Only square bracket groups are replaced, so the sprite tag passes through the translation
  // untouched and is left for the label to draw.
  ASSERT_EQ(label.Text(), "<sprite=0>Уровень");
  // The label was given no font of its own; LocalizeText handed it the one of the current
  // language, which also holds the flags.
  ASSERT_EQ(label.Font(), manager.Current()->Font.get());

  engine::Image shot = ctx->RenderScene();
  ASSERT_FALSE(shot.Empty());
  // The tolerance on each channel absorbs rounding and slight blending, yet is narrow enough to
  // keep the flag's blue, its red and white apart.
  auto near = [](engine::Color p, engine::Color c) {
    return std::fabs(p.r - c.r) < .12f && std::fabs(p.g - c.g) < .12f && std::fabs(p.b - c.b) < .12f;
  };
  const engine::Color flagBlue(0, 0.224f, 0.651f), flagRed(0.835f, 0.169f, 0.118f), white(1, 1, 1);
  // The extremes start beyond opposite edges of the image, so the first flag pixel found sets both
  // of them.
  int blue = 0, red = 0, flagMinX = 540, flagMaxX = -1;
  for (int y = 400; y < 520; ++y)
    for (int x = 0; x < 540; ++x) {
      engine::Color p = shot.Pixel(x, y);
      bool b = near(p, flagBlue), rd = near(p, flagRed);
      blue += b;
      red += rd;
      if (b || rd) flagMinX = std::min(flagMinX, x), flagMaxX = std::max(flagMaxX, x);
    }
  // The flag: equal blue and red stripes, at the start of the line, about one and a half ems wide.
  EXPECT_GT(blue, 1000);
  // The divisor is at least 1, so a flag without any red gives a failed check and not a division
  // by zero. The ratio may lie between 0.75 and 1.25.
  EXPECT_NEAR(float(blue) / float(std::max(red, 1)), 1.f, .25f);
  EXPECT_LT(flagMinX, 40);
  // One and a half ems at font size 80 are 120 pixels, and the check accepts 80 to 160.
  EXPECT_NEAR(flagMaxX - flagMinX, 120, 40);
  // The Cyrillic word in white ink right of the flag (the flag's own white stripe excluded).
  int ink = 0;
  // The scan starts two columns past the last coloured one, which leaves out the flag's white
  // stripe and its blended edge.
  for (int y = 400; y < 520; ++y)
    for (int x = flagMaxX + 2; x < 540; ++x) ink += near(shot.Pixel(x, y), white);
  EXPECT_GT(ink, 1500);
  // Nothing is drawn outside the label.
  int outside = 0;
  // The rows stop 20 short of the label's edge at 400, so a glyph that slightly overhangs its box
  // is not counted. Every second column is enough to notice stray ink.
  for (int y = 0; y < 380; ++y)
    for (int x = 0; x < 540; x += 2) outside += near(shot.Pixel(x, y), white);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(label.Layout().missingSprites, 0);
}

// Arabic on screen: the word "سفينة" (ship) is one joined stroke, right to left. Drawn again with its
// letters apart (spaces between), it breaks into five pieces of ink; joined, the pieces touch. A
// coloured second word lands left of the first, and the line hugs the label's right edge.
TEST(LocalizationPixelTest, ArabicIsDrawnJoinedAndRightToLeft) {
  engine::testing::ResetWorld();
  engine::Application::SetContentDir(HARBOR_SOURCE_CONTENT);
  auto ctx = std::make_unique<engine::testing::OffscreenContext>(540, 960);
  if (!ctx->Ok()) {
    if (std::getenv("HARBOR_NO_GL")) GTEST_SKIP() << "HARBOR_NO_GL: no GL on this machine";
    FAIL() << "no offscreen GL ES context";
  }
  std::vector<engine::ContentError> errors;
  // The font is loaded directly and no language manager is involved, so this test covers only the
  // shaping and the layout of the text.
  auto font = engine::Assets::Load<engine::FontAsset>("Fonts/NotoSansArabic.json", &errors);
  ASSERT_TRUE(font && font->Valid());
  engine::GameObject& canvas = MakeUi("Canvas", nullptr, {0, 0}, {540, 960});
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::CanvasScaler>().SetMode(engine::CanvasScaler::ScaleMode::ConstantPixelSize);
  // Each label gets a band of its own, 120 rows high starting at y. The bands at 300, 500 and 700
  // do not overlap, so each can be scanned alone.
  auto label = [&](const char* name, float y, const char* text) {
    engine::GameObject& g = MakeUi(name, &canvas.transform(), {20, y}, {500, 120});
    auto& l = g.AddComponent<engine::TextLabel>();
    l.SetFont(font);
    l.SetFontSize(80);
    l.SetColor(engine::Color(1, 1, 1));
    // A wrapped second line could leave the band or add pieces of ink to it, so wrapping is turned
    // off.
    l.SetWrapping(false);
    l.SetText(text);
  };
  label("Joined", 700, "سفينة");
  label("Apart", 500, "س ف ي ن ة");
  label("Two", 300, "سفينة <color=#FF0000>جديدة</color>");
  engine::testing::RunFrames(1);
  engine::Image shot = ctx->RenderScene();
  ASSERT_FALSE(shot.Empty());

  // The limits sort out clearly lit pixels and ignore the faint ones at the edges of glyphs. No
  // pixel can count as both white and red, since white needs green above 0.6 and red needs it
  // below 0.35.
  auto white = [&](int x, int y) {
    engine::Color p = shot.Pixel(x, y);
    return p.r > .6f && p.g > .6f && p.b > .6f;
  };
  auto red = [&](int x, int y) {
    engine::Color p = shot.Pixel(x, y);
    return p.r > .6f && p.g < .35f && p.b < .35f;
  };
  // Pieces of ink along a row band: runs of columns with ink, the gaps between them at least 3 wide
  // (so the dots and the hairlines of a glyph count as its own).
  struct Ink {
    // An empty band keeps these start values, with right at -1 and left beyond the image, which
    // the checks below have to allow for.
    int pieces = 0, left = 9999, right = -1;
  };
  auto scan = [&](int y0, auto&& is) {
    Ink ink;
    // The gap starts out wide so that the first column with ink opens the first piece. With ink in
    // columns 10 to 12 and then from 15 on, the gap is 2 and it stays one piece; from column 16 on
    // it would be a second one.
    int gap = 99;
    for (int x = 0; x < 540; ++x) {
      bool any = false;
      // The inner loop ends at the first lit pixel, since one is enough to mark the column as
      // inked.
      for (int y = y0; y < y0 + 120 && !any; ++y) any = is(x, y);
      if (any) {
        if (gap >= 3) ++ink.pieces;
        gap = 0;
        ink.left = std::min(ink.left, x);
        ink.right = x;
      } else {
        ++gap;
      }
    }
    return ink;
  };
  const Ink joined = scan(700, white), apart = scan(500, white);
  EXPECT_GE(apart.pieces, 5) << "the letters apart";
  EXPECT_LE(joined.pieces, 2) << "the joined word falls apart";
  // Joined letters take less room than the same letters set apart with spaces, so the width
  // confirms what the number of pieces says.
  EXPECT_LT(joined.right - joined.left, apart.right - apart.left);
  // Right to left and against the right edge (the label is left-aligned, from x 20 to 520).
  EXPECT_GT(joined.right, 505);
  // The left end of the ink must stay well away from the label's left edge, which rules out a word
  // that starts there and runs the other way.
  EXPECT_GT(joined.left, 200);
  // Both words share one band, so it is scanned twice and the colour alone tells them apart.
  const Ink first = scan(300, white), second = scan(300, red);
  // This has to come before the comparison: with no red ink second.right would be -1, and the test
  // for lying left of the first word would pass with nothing drawn.
  ASSERT_GT(second.pieces, 0);
  EXPECT_LT(second.right, first.left) << "the second word is not left of the first";
  EXPECT_GT(first.right, 505);
}

}  // namespace
