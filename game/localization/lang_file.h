// Language files: one language (or a part of one) per UTF-8 text file in content/Resources/Lang.
//
//   # comment lines start with '#'; blank lines are ignored; LF, CR and CR LF all end a line
//   English;en;10;0              <- header: name;code;device-language number;font index
//   ui.level=Level               <- entries: key=text, nothing trimmed, a text cannot hold '='
//
// The parser is a pure function from text to a result and a list of diagnostics: it needs no scene,
// no log and no assets, so tools, the content check and the fuzzer call it directly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What went wrong with one line (or the whole file).
enum class LangDefect {
  EmptyFile,        // nothing left after dropping comments and blank lines
  ShortHeader,      // fewer than four non-empty ';' fields
  HeaderNotNumber,  // the device-language number or the font index is not a 32-bit whole number
  FontIndex,        // the font index names no font of the list (found when the file is registered)
  NoPair,           // an entry line without text on both sides of an '='
  DuplicateKey,     // a key given twice in one file
  KeyInTwoFiles,    // a key given by two files of one language (found when the file is registered)
};

struct LangDiagnostic {
  int line = 0;  // 1-based line of the file; 0 for the file as a whole
  LangDefect defect = LangDefect::NoPair;
  std::string message;
  // Lines without a key=text pair are skipped with a note; every other defect is an error.
  bool IsError() const { return defect != LangDefect::NoPair; }
};

struct LangHeader {
  std::string name;       // languages are told apart by it; files with one name merge
  std::string code;       // "en", "ru"...
  int32_t system = 0;     // device-language number (see device_language.h)
  int32_t fontIndex = 0;  // 0-based position in ArtInstaller::LanguageFonts
  int line = 0;
};

struct LangEntry {
  std::string key;
  std::string text;
  int line = 0;
};

struct LangFileParse {
  std::optional<LangHeader> header;  // empty when the file is unusable (see diagnostics)
  std::vector<LangEntry> entries;    // in file order, each key once (later repeats dropped)
  std::vector<LangDiagnostic> diagnostics;
  bool Usable() const { return header.has_value(); }
};

// Reads one language file. A file whose header is missing or broken gives no header and no entries.
LangFileParse ParseLangFile(std::string_view text);

// A 32-bit signed decimal with optional surrounding white space and sign; nothing else.
std::optional<int32_t> ParseLangNumber(std::string_view field);
