// Extensions
//   [SECTION] numbers and colours
//   [SECTION] children
//   [SECTION] observables
//   [SECTION] calling class: stack walk, symbol tables, names
#include "game/core/extensions.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

#ifndef __EMSCRIPTEN__
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unwind.h>
#endif

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

// ---- [SECTION] numbers and colours ---------------------------------------------------------------

namespace {
// float -> int32 without the undefined behaviour of converting an out-of-range value.
int32_t SaturatingInt(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(f);
}
}  // namespace

int32_t Extensions::RoundSinged(float number) { return SaturatingInt(number > 0 ? std::floor(number) : std::ceil(number)); }

int32_t Extensions::ToHex(const engine::Color& color) {
  // Unsigned arithmetic: the sum wraps the way the packed value is meant to, without overflow.
  auto part = [](float channel, int shift) { return static_cast<uint32_t>(SaturatingInt(channel * 255.0f)) << shift; };
  const uint32_t packed = part(color.a, 24) + part(color.r, 16) + part(color.g, 8) + part(color.b, 0);
  return static_cast<int32_t>(packed);
}

engine::Color Extensions::ToColor(int32_t hexVal) {
  const auto bits = static_cast<uint32_t>(hexVal);
  auto byte = [&](int shift) { return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f; };
  return engine::Color(byte(16), byte(8), byte(0), byte(24));
}

// ---- [SECTION] children --------------------------------------------------------------------------

engine::Transform* Extensions::RecursiveFindChild(engine::Transform& parent, std::string_view childName) {
  for (engine::Transform* child : parent.Children()) {
    if (child->gameObject().Name() == childName) return child;
    if (engine::Transform* found = RecursiveFindChild(*child, childName)) return found;
  }
  return nullptr;
}

void Extensions::RecursiveIterateChildes(engine::Transform& parent, const std::function<void(engine::Transform&)>& iterator) {
  // A copy of the child list: the iterator may reparent or destroy what it visits.
  const std::vector<engine::Transform*> children = parent.Children();  // NOLINT(performance-unnecessary-copy-initialization)
  for (engine::Transform* child : children) {
    iterator(*child);
    RecursiveIterateChildes(*child, iterator);
  }
}

void Extensions::IterateChildes(engine::Transform& parent, const std::function<void(engine::Transform&, int)>& iterator) {
  // A copy as above. NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::vector<engine::Transform*> children = parent.Children();
  for (size_t i = 0; i < children.size(); ++i) iterator(*children[i], static_cast<int>(i));
}

std::vector<engine::Transform*> Extensions::GetChildes(engine::Transform& parent) { return parent.Children(); }

// ---- [SECTION] observables -----------------------------------------------------------------------

void Extensions::WhenAll(const std::vector<ValueObservable<bool>*>& list, std::function<void()> action) {
  struct Tally {
    int count = 0;
    int members = 0;
    std::function<void()> action;
  };
  auto tally = std::make_shared<Tally>();
  tally->action = std::move(action);
  for (ValueObservable<bool>* o : list) {
    if (!o) continue;
    ++tally->members;
    if (o->Value()) ++tally->count;
  }
  // One shared callback: every copy compares equal, so one UnSubscribe per member removes it.
  engine::Callback<> onWrite([tally] {
    ++tally->count;
    if (tally->count == tally->members && tally->action) tally->action();
  });
  for (ValueObservable<bool>* o : list)
    if (o) o->Subscribe(onWrite);
}

void Extensions::WhenEqual(ValueObservable<int32_t>& observable, int32_t value, std::function<void()> action) {
  ValueObservable<int32_t>* watched = &observable;
  observable.Subscribe([watched, value, action = std::move(action)] {
    if (watched->Value() == value && action) action();
  });
}

// ---- [SECTION] calling class ---------------------------------------------------------------------
// C++ keeps no record of a frame's declaring class, so the name comes from the symbol that contains
// each return address: the module's ELF symbol table (static functions included; the dynamic table
// alone would miss everything the executable does not export), demangled, with the last name
// component dropped.

#if defined(__EMSCRIPTEN__)
// WebAssembly has neither ELF files nor a stack an unwinder can walk: the stack cannot be read.
std::string Extensions::NameOfCallingClass() { return {}; }
#else

namespace {

struct FunctionSymbol {
  uintptr_t start = 0, end = 0;
  std::string name;  // mangled
};

// The function symbols of one ELF file, sorted by address (offsets from the module's load bias).
std::vector<FunctionSymbol> ReadSymbols(const std::string& path) {
  std::vector<FunctionSymbol> out;
  std::ifstream file(path, std::ios::binary);
  if (!file) return out;
  auto readAt = [&](uint64_t offset, void* dst, size_t size) {
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(static_cast<char*>(dst), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
  };
  ElfW(Ehdr) header{};
  if (!readAt(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return out;
  if (header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0) return out;
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!readAt(header.e_shoff, sections.data(), sections.size() * sizeof(ElfW(Shdr)))) return out;
  for (const ElfW(Shdr) & s : sections) {
    if ((s.sh_type != SHT_SYMTAB && s.sh_type != SHT_DYNSYM) || s.sh_link >= sections.size() || s.sh_entsize != sizeof(ElfW(Sym)))
      continue;
    const ElfW(Shdr)& strings = sections[s.sh_link];
    std::vector<ElfW(Sym)> symbols(s.sh_size / sizeof(ElfW(Sym)));
    std::vector<char> names(strings.sh_size + 1, '\0');
    if (!readAt(s.sh_offset, symbols.data(), symbols.size() * sizeof(ElfW(Sym))) ||
        !readAt(strings.sh_offset, names.data(), strings.sh_size))
      continue;
    for (const ElfW(Sym) & sym : symbols) {
      if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0 || sym.st_name >= strings.sh_size) continue;
      out.push_back({sym.st_value, sym.st_value + std::max<uint64_t>(sym.st_size, 1), std::string(names.data() + sym.st_name)});
    }
  }
  std::sort(out.begin(), out.end(), [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.start < b.start; });
  return out;
}

struct Module {
  std::string path;
  uintptr_t bias = 0;
};

// The loaded module whose segments hold `address`.
std::optional<Module> ModuleOf(uintptr_t address) {
  struct Query {
    uintptr_t address;
    std::optional<Module> found;
  } query{address, std::nullopt};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* q = static_cast<Query*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          const uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
          if (q->address >= begin && q->address < begin + ph.p_memsz) {
            const char* name = info->dlpi_name;
            q->found = Module{name && *name ? name : "/proc/self/exe", info->dlpi_addr};
            return 1;
          }
        }
        return 0;
      },
      &query);
  return query.found;
}

// The mangled name of the function holding `address`, and its module's path.
bool Symbolize(uintptr_t address, std::string& mangled, std::string& modulePath) {
  std::optional<Module> module = ModuleOf(address);
  if (!module) return false;
  modulePath = module->path;
  static std::map<std::string, std::vector<FunctionSymbol> > cache;  // main thread only
  auto it = cache.find(module->path);
  if (it == cache.end()) it = cache.emplace(module->path, ReadSymbols(module->path)).first;
  const std::vector<FunctionSymbol>& symbols = it->second;
  const uintptr_t offset = address - module->bias;
  auto after = std::upper_bound(symbols.begin(), symbols.end(), offset,
                                [](uintptr_t a, const FunctionSymbol& s) { return a < s.start; });
  if (after != symbols.begin()) {
    const FunctionSymbol& s = *std::prev(after);
    if (offset < s.end) {
      mangled = s.name;
      return true;
    }
  }
  // A stripped file: the dynamic symbols that the loader knows may still name it.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(address), &info) && info.dli_sname) {
    mangled = info.dli_sname;
    return true;
  }
  return false;
}

std::string Demangle(const std::string& mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 && text ? std::string(text.get()) : mangled;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Frames of the C and C++ run-time: their modules, and the library templates compiled into ours.
bool IsRuntimeFrame(const std::string& modulePath, const std::string& name) {
  const std::string file = Lower(modulePath.substr(modulePath.find_last_of('/') + 1));
  for (const char* lib : {"libc.so", "libc-", "libstdc++", "libgcc_s", "ld-linux", "libm.so", "libc++", "libdl", "libpthread"})
    if (file.rfind(lib, 0) == 0) return true;
  for (const char* prefix : {"std::", "__gnu_cxx::", "__cxxabiv1::", "__libc", "_start", "__static_initialization"})
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

// "ns::Class::Method(int) const" -> "ns::Class::Method"; a leading return type is dropped.
std::string QualifiedFunctionName(const std::string& signature) {
  int angle = 0;
  size_t nameStart = 0;
  for (size_t i = 0; i < signature.size(); ++i) {
    const char c = signature[i];
    if (c == '<') ++angle;
    else if (c == '>') --angle;
    else if (angle == 0 && c == ' ') nameStart = i + 1;  // "int Foo::Bar<int>(...)": skip the return type
    else if (angle == 0 && c == '(') {
      // "operator()" and "operator(...)" name the function; the list after them is the parameters.
      const std::string before = signature.substr(0, i);
      if (before.size() >= 8 && before.compare(before.size() - 8, 8, "operator") == 0 && i + 1 < signature.size() &&
          signature[i + 1] == ')') {
        ++i;
        continue;
      }
      return signature.substr(nameStart, i - nameStart);
    }
  }
  return signature.substr(nameStart);
}

// Splits "A::B::f" at its last top-level "::" into ("A::B", "f"); no class: ("", name).
std::pair<std::string, std::string> SplitDeclaringClass(const std::string& qualified) {
  int angle = 0;
  size_t split = std::string::npos;
  for (size_t i = 0; i + 1 < qualified.size(); ++i) {
    const char c = qualified[i];
    if (c == '<') ++angle;
    else if (c == '>') --angle;
    else if (angle == 0 && c == ':' && qualified[i + 1] == ':') split = i;
  }
  if (split == std::string::npos) return {"", qualified};
  return {qualified.substr(0, split), qualified.substr(split + 2)};
}

struct Trace {
  std::vector<uintptr_t> addresses;
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* context, void* data) {
  auto* trace = static_cast<Trace*>(data);
  if (trace->addresses.size() >= 64) return _URC_END_OF_STACK;
  trace->addresses.push_back(static_cast<uintptr_t>(_Unwind_GetIP(context)));
  return _URC_NO_REASON;
}

}  // namespace

std::string Extensions::NameOfCallingClass() {
  Trace trace;
  _Unwind_Backtrace(&CollectFrame, &trace);
  // [0] is this function, [1] its caller; the search starts with the caller's caller.
  for (size_t i = 2; i < trace.addresses.size(); ++i) {
    if (trace.addresses[i] == 0) break;
    // A return address points after the call: look up the call instruction's own byte.
    std::string mangled, modulePath;
    if (!Symbolize(trace.addresses[i] - 1, mangled, modulePath)) continue;
    std::string name = Demangle(mangled);
    if (IsRuntimeFrame(modulePath, name)) continue;
    // ABI tags ("Name[abi:cxx11]") are the compiler's, not part of the name.
    for (size_t at; (at = name.find("[abi:")) != std::string::npos;) name.erase(at, name.find(']', at) + 1 - at);
    // "(anonymous namespace)" holds parentheses that are no parameter list.
    static constexpr std::string_view kAnon = "(anonymous namespace)", kAnonMark = "{anonymous namespace}";
    for (size_t at; (at = name.find(kAnon)) != std::string::npos;) name.replace(at, kAnon.size(), kAnonMark);
    auto [declaring, function] = SplitDeclaringClass(QualifiedFunctionName(name));
    std::string result = declaring.empty() ? function : declaring;
    for (size_t at; (at = result.find(kAnonMark)) != std::string::npos;) result.replace(at, kAnonMark.size(), kAnon);
    return result;
  }
  return {};
}
#endif  // __EMSCRIPTEN__
