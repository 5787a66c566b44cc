// The layer check: reads the layer order from the design page (a fenced block tagged `layers`, one
// path prefix a line, lowest first) and lists every include in the source folders that points to a
// higher layer. A file belongs to the layer with the longest prefix of its path; so does the target
// of an include. Includes within one layer, of system headers and of paths in no layer are allowed.
// It also lists every pair of files that include each other, where a file is a header together with
// its source (x.h and x.cpp): x.cpp including y.h while y.cpp includes x.h is such a pair.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace layer_check {

struct Violation {
  std::string file;    // relative to the root, with forward slashes
  int line = 0;        // 1-based
  std::string target;  // the included path
  std::string fromLayer, toLayer;
  std::string Describe() const {
    return file + ":" + std::to_string(line) + ": includes \"" + target + "\" (" + toLayer + ") from " + fromLayer +
           ", which is below it";
  }
};

// The layers of the first ```layers block of `designPage`, lowest first; empty when there is none.
inline std::vector<std::string> ReadOrder(const std::filesystem::path& designPage) {
  std::ifstream in(designPage);
  std::vector<std::string> order;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside) {
      inside = line.rfind("```layers", 0) == 0;
      continue;
    }
    if (line.rfind("```", 0) == 0) break;
    std::istringstream words(line);
    std::string prefix;
    if (words >> prefix) order.push_back(prefix);
  }
  return order;
}

// The index of the layer `path` belongs to, or -1.
inline int LayerOf(const std::vector<std::string>& order, const std::string& path) {
  int best = -1;
  size_t bestLength = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string& p = order[i];
    bool matches = path == p || (path.size() > p.size() && path.compare(0, p.size(), p) == 0 && path[p.size()] == '/');
    if (matches && p.size() >= bestLength) {
      best = static_cast<int>(i);
      bestLength = p.size();
    }
  }
  return best;
}

// Every source file (.h, .cpp, .inl, .hpp) under the layers' top folders of `root`, relative to it,
// sorted.
inline std::vector<std::string> SourceFiles(const std::filesystem::path& root, const std::vector<std::string>& order) {
  namespace fs = std::filesystem;
  std::vector<std::string> tops;  // the first segment of every layer: the folders to walk
  for (const std::string& p : order) {
    std::string top = p.substr(0, p.find('/'));
    if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
  }
  std::vector<std::string> files;
  for (const std::string& top : tops) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inl" || ext == ".hpp"))
        files.push_back(fs::relative(e.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Include {
  int line;
  std::string target;
};
inline std::vector<Include> IncludesOf(const std::filesystem::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (std::regex_search(line, m, include)) out.push_back({n, m[1].str()});
  }
  return out;
}

// A path without its extension: x.h and x.cpp are one file to the cycle check.
inline std::string Stem(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// Every pair of files (stems, the lower name first) of the layers' folders that include each other,
// sorted: "a <-> b".
inline std::vector<std::string> MutualIncludes(const std::filesystem::path& root, const std::vector<std::string>& order) {
  std::map<std::string, std::set<std::string>> uses;  // stem -> stems it includes
  for (const std::string& file : SourceFiles(root, order)) {
    if (LayerOf(order, file) < 0) continue;
    const std::string from = Stem(file);
    for (const Include& inc : IncludesOf(root / file))
      if (LayerOf(order, inc.target) >= 0 && Stem(inc.target) != from) uses[from].insert(Stem(inc.target));
  }
  std::vector<std::string> out;
  for (const auto& [a, targets] : uses)
    for (const std::string& b : targets)
      if (a < b && uses.count(b) && uses.at(b).count(a)) out.push_back(a + " <-> " + b);
  return out;
}

// Every backward include under the layers' folders of `root`, in file and line order.
inline std::vector<Violation> Check(const std::filesystem::path& root, const std::vector<std::string>& order) {
  std::vector<Violation> out;
  for (const std::string& file : SourceFiles(root, order)) {
    const int from = LayerOf(order, file);
    if (from < 0) continue;
    for (const Include& inc : IncludesOf(root / file)) {
      const int to = LayerOf(order, inc.target);
      if (to > from) out.push_back({file, inc.line, inc.target, order[from], order[to]});
    }
  }
  return out;
}

}  // namespace layer_check
