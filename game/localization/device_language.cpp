/*
 * Reduces a locale name to a SystemLanguage number. DeviceLanguage picks the environment variable
 * and hands its text to SystemLanguageFromLocale, which lower-cases it, settles Chinese by
 * territory or script and looks up other languages by their code in a constant table.
 */
#include "game/localization/device_language.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

// A plain char may be negative for bytes above 127, and std::tolower is undefined for such values,
// hence the cast to unsigned char.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; some systems write "pt-BR".
  size_t end = locale.find_first_of("_-.@");
  // Without a separator end is npos and substr takes the whole name, so "C" becomes "c" and
  // matches no code.
  std::string language = Lower(locale.substr(0, end));
  // The separator stays in front: "zh_TW.Big5" leaves "_tw.big5", in which "_tw" is found.
  std::string rest = end == std::string_view::npos ? std::string() : Lower(locale.substr(end));

  if (language == "zh") {
    // Traditional script in Taiwan, Hong Kong and Macao, or when the modifier says so.
    for (std::string_view t : {"_tw", "-tw", "_hk", "-hk", "_mo", "-mo", "hant"})
      if (rest.find(t) != std::string::npos) return SystemLanguage::ChineseTraditional;
    // Reached only without a Traditional mark, so the script outranks the territory: "zh_CN@hant"
    // is Traditional.
    for (std::string_view s : {"_cn", "-cn", "_sg", "-sg", "hans"})
      if (rest.find(s) != std::string::npos) return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }

  using L = SystemLanguage;
  // The size must equal the number of entries: unfilled ones would hold an empty code and the
  // value 0, and an empty locale would then read as Afrikaans.
  static const std::array<std::pair<std::string_view, L>, 47> kCodes{{
      {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},        {"be", L::Belarusian},
      {"bg", L::Bulgarian},     {"ca", L::Catalan},       {"cs", L::Czech},         {"da", L::Danish},
      {"nl", L::Dutch},         {"en", L::English},       {"et", L::Estonian},      {"fo", L::Faroese},
      {"fi", L::Finnish},       {"fr", L::French},        {"de", L::German},        {"el", L::Greek},
      {"he", L::Hebrew},        {"iw", L::Hebrew},        {"hu", L::Hungarian},     {"is", L::Icelandic},
      {"id", L::Indonesian},    {"in", L::Indonesian},    {"it", L::Italian},       {"ja", L::Japanese},
      {"ko", L::Korean},        {"lv", L::Latvian},       {"lt", L::Lithuanian},    {"no", L::Norwegian},
      {"nb", L::Norwegian},     {"nn", L::Norwegian},     {"pl", L::Polish},        {"pt", L::Portuguese},
      {"ro", L::Romanian},      {"ru", L::Russian},       {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian},
      {"bs", L::SerboCroatian}, {"sh", L::SerboCroatian}, {"sk", L::Slovak},        {"sl", L::Slovenian},
      {"es", L::Spanish},       {"sv", L::Swedish},       {"th", L::Thai},          {"tr", L::Turkish},
      {"uk", L::Ukrainian},     {"vi", L::Vietnamese},    {"hi", L::Hindi},
  }};
  for (const auto& [code, value] : kCodes)
    if (language == code) return value;
  return SystemLanguage::Unknown;
}

SystemLanguage DeviceLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first non-empty variable decides even if its language is not listed: LC_ALL=C gives
    // Unknown although LANG may be "ru_RU.UTF-8".
    if (value && *value) return SystemLanguageFromLocale(value);
  }
  return SystemLanguage::Unknown;
}
