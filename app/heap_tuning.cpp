#include "app/heap_tuning.h"

#include <cstdlib>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

// Sanitizers bring their own allocator, so glibc's settings would change nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HARBOR_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HARBOR_OWN_ALLOCATOR 1
#endif
#endif

namespace {
constexpr std::string_view kCacheCount = "glibc.malloc.tcache_count";
}

std::optional<std::string> TunablesWithoutThreadCache(const char* current) {
  const std::string_view now = current ? current : "";
  // Entries are name=value separated by ':'; a name only counts at the start of an entry.
  for (size_t at = 0; at <= now.size();) {
    size_t end = now.find(':', at);
    if (end == std::string_view::npos) end = now.size();
    const std::string_view entry = now.substr(at, end - at);
    if (entry.substr(0, entry.find('=')) == kCacheCount) return std::nullopt;
    at = end + 1;
  }
  std::string out(now);
  if (!out.empty()) out += ':';
  out += kCacheCount;
  out += "=0";
  return out;
}

void KeepTheHeapCompact(char** argv) {
#if defined(__GLIBC__) && !defined(HARBOR_OWN_ALLOCATOR)
  // glibc gives each thread that allocates its own heap arena (up to eight per core) and keeps what
  // those arenas once held. The navigation bake's workers and the GL driver's rasteriser threads
  // each grow one at start-up, which costs the windowed game a few megabytes of peak memory for
  // nothing: our threads allocate little and briefly, so one shared arena serves them without
  // contention worth measuring.
  // Blocks of 64 KB and more (the bake's grids, the driver's staging) are mapped on their own and go
  // back to the system when freed, instead of leaving holes in the heap that later growth cannot reuse.
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  // The per-thread cache holds the last few freed blocks of each size as if still in use, so the
  // trim after a level load cannot hand back the pages they sit on: over an hour of play the
  // resident size between levels rose about 200 KB (0.7 %) more than with the cache off, for no
  // measurable gain in speed (the game allocates a dozen small blocks a frame). glibc reads this
  // setting only from the environment as the process starts, hence the one new start.
  // A tool that preloads itself (a memory checker, a profiler) brings its own allocator or follows
  // this process only until it starts another program: keep the process it started.
  if (const char* preload = std::getenv("LD_PRELOAD"); preload && *preload) return;
  const std::optional<std::string> tunables = TunablesWithoutThreadCache(std::getenv("GLIBC_TUNABLES"));
  if (!tunables || setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Still here: no /proc, or the file is gone. Play on with the cache as it is.
#else
  (void)argv;
#endif
}
