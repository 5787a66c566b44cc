// The device's language as a device-language number (the third field of a language file's header).
// On the desktop it comes from the locale environment: LC_ALL, then LC_MESSAGES, then LANG, the first
// that is set and not empty.
#pragma once

#include <cstdint>
#include <string_view>

enum class SystemLanguage : int32_t {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
  // Past the engine's table, which has no Hindi: a Hindi file with the number of Unknown would be
  // chosen on every device whose language is unknown ("C" included) instead of English.
  Hindi = 43,
};

// A POSIX locale name ("ru_RU.UTF-8", "pt_BR", "zh_TW.Big5", "sr@latin", "C") as a device language;
// Unknown for "C", "POSIX", an empty name and languages outside the list.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);

// The device's language now (read from the environment on every call).
SystemLanguage DeviceLanguage();
