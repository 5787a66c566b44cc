#include "engine/serialize/json_text.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

namespace engine {
namespace {

using Json = nlohmann::json;

// The DOM builder, keeping where the parser gave up: number overflows (1e400) come as out_of_range
// errors that, thrown, carry no position.
struct PositionedDom : nlohmann::detail::json_sax_dom_parser<Json> {
  explicit PositionedDom(Json& root) : json_sax_dom_parser(root, false) {}
  // sax_parse is a template on the handler's type, so this hides the base's parse_error and is
  // called in its place without being virtual.
  template <class Exception>
  bool parse_error(size_t position, const std::string& token, const Exception& ex) {
    failed = true;
    offset = position;
    what = ex.what();
    return json_sax_dom_parser::parse_error(position, token, ex);
  }
  bool failed = false;
  size_t offset = 0;
  std::string what;
};

// The offset where nesting first goes deeper than `limit`, or npos. Brackets inside strings do not
// count.
size_t TooDeepAt(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so the quote in \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket may take the depth below zero; the parser then reports it as a
      // syntax error.
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string ContentPathProblem(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (std::filesystem::path(path).is_absolute() || path.find("..") != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return "a path must be relative to the content folder and stay inside it";
  return {};
}

int LineOfOffset(std::string_view text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

namespace {

// Parses remembered for the process, by their whole text: a start of the Game scene reads the same
// few hundred kB of scenes and templates every time (each level, each run of a test or benchmark),
// and a copy of the tree costs a fraction of lexing it again. Only texts that parsed; bounded so that
// a tool reading many files does not keep them all.
constexpr size_t kRememberedTextBytes = 2u << 20;

struct RememberedParses {
  std::mutex lock;
  std::unordered_map<std::string, Json> byText;
  size_t bytes = 0;
};

RememberedParses& Parses() {
  static RememberedParses parses;
  return parses;
}

}  // namespace

bool ParseJsonText(std::string_view text, const std::string& file, Json& out, std::vector<ContentError>& errors) {
  RememberedParses& memo = Parses();
  {
    std::lock_guard<std::mutex> hold(memo.lock);
    if (auto it = memo.byText.find(std::string(text)); it != memo.byText.end()) {
      out = it->second;
      return true;
    }
  }
  if (size_t at = TooDeepAt(text, kMaxJsonDepth); at != std::string_view::npos) {
    errors.push_back(
        {file, LineOfOffset(text, at), "", fmt::format("arrays and objects nest deeper than {} levels", kMaxJsonDepth)});
    return false;
  }
  Json parsed;
  PositionedDom dom(parsed);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &dom) && !dom.failed;
  } catch (const Json::exception& e) {  // not expected with exceptions off, but never let one out
    dom.failed = true;
    dom.what = e.what();
  }
  if (!ok) {
    std::string what = dom.failed ? dom.what : "parse error: the text ends too early";
    // nlohmann's messages start "[json.exception.parse_error.101] parse error at line L, column C: ...";
    // a number overflow is "[json.exception.out_of_range.406] number overflow parsing '1e400'".
    if (auto p = what.find("parse error"); p != std::string::npos) what = "syntax error: " + what.substr(p);
    else if (auto q = what.find("] "); q != std::string::npos) what = what.substr(q + 2);
    errors.push_back({file, LineOfOffset(text, dom.offset > 0 ? dom.offset - 1 : 0), "", what});
    return false;
  }
  if (text.size() <= kRememberedTextBytes) {
    std::lock_guard<std::mutex> hold(memo.lock);
    if (memo.bytes + text.size() > kRememberedTextBytes) memo.byText.clear(), memo.bytes = 0;
    if (memo.byText.emplace(std::string(text), parsed).second) memo.bytes += text.size();
  }
  out = std::move(parsed);
  return true;
}

bool ReadTextFile(const std::filesystem::path& file, const std::string& name, std::string& text,
                  std::vector<ContentError>& errors) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    errors.push_back({name, 0, "", "file not found"});
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    errors.push_back({name, 0, "", "is a folder, not a file"});
    return false;
  }
  // A FIFO would block the read for ever, a device never end it: neither is content.
  if (!std::filesystem::is_regular_file(status)) {
    errors.push_back({name, 0, "",
                      std::filesystem::is_fifo(status) ? "is a FIFO, not a file; it is not read"
                                                       : "is a device or a socket, not a file; it is not read"});
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.push_back({name, 0, "", fmt::format("cannot be read ({})", std::strerror(errno))});
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    errors.push_back({name, 0, "", "cannot be read (an I/O error)"});
    return false;
  }
  text = ss.str();
  return true;
}

}  // namespace engine
