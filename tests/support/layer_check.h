// The layer check: reads the layer order from the design page (a fenced block tagged `layers`, one
// path prefix a line, lowest first) and lists every include in the source folders that points to a
// higher layer. A file belongs to the layer with the longest prefix of its path; so does the target
// of an include. Includes within one layer, of system headers and of paths in no layer are allowed.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace layer_check {

struct Violation {
  std::string file;     // relative to the root, with forward slashes
  int line = 0;         // 1-based
  std::string target;   // the included path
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

// Every backward include under the layers' folders of `root`, in file and line order.
inline std::vector<Violation> Check(const std::filesystem::path& root, const std::vector<std::string>& order) {
  namespace fs = std::filesystem;
  static const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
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
  std::vector<Violation> out;
  for (const std::string& file : files) {
    const int from = LayerOf(order, file);
    if (from < 0) continue;
    std::ifstream in(root / file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1].str();
      const int to = LayerOf(order, target);
      if (to > from) out.push_back({file, n, target, order[from], order[to]});
    }
  }
  return out;
}

}  // namespace layer_check
