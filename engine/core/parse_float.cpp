#include "engine/core/parse_float.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != b[i]) return false;
  return true;
}

// The text strtod is allowed to see: [-] digits [. digits] [(e|E) [+|-] digits], with a digit
// before or after the point, or [-] inf / infinity / nan / nan(letters, digits, _). Written into
// `clean` with the locale's decimal point, so a game run under a comma locale reads "0.5" as 0.5.
bool Clean(std::string_view t, std::string& clean) {
  size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  std::string_view rest = t.substr(i);
  if (EqualsNoCase(rest, "inf") || EqualsNoCase(rest, "infinity") || EqualsNoCase(rest, "nan")) {
    clean.assign(t);
    return true;
  }
  if (rest.size() > 4 && EqualsNoCase(rest.substr(0, 4), "nan(") && rest.back() == ')') {
    for (char c : rest.substr(4, rest.size() - 5))
      if (!(IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    clean.assign(t);
    return true;
  }
  size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  size_t point = std::string_view::npos;
  if (i < t.size() && t[i] == '.') {
    point = i++;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  clean.assign(t);
  if (point != std::string_view::npos) {
    const char* dp = std::localeconv()->decimal_point;
    if (dp && *dp && std::string_view(dp) != ".") clean.replace(point, 1, dp);
  }
  return true;
}

}  // namespace

bool ParseDouble(std::string_view text, double& out) {
  std::string clean;
  if (!Clean(text, clean)) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size()) return false;
  // Overflow is an error; a number too small to hold reads as the nearest value (0 or subnormal).
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

bool ParseFloat(std::string_view text, float& out) {
  std::string clean;
  if (!Clean(text, clean)) return false;
  errno = 0;
  char* end = nullptr;
  float v = std::strtof(clean.c_str(), &end);
  if (end != clean.c_str() + clean.size()) return false;
  if (errno == ERANGE && std::isinf(v)) return false;
  out = v;
  return true;
}

}  // namespace engine
