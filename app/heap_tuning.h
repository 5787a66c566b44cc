// How the desktop game sets up glibc's allocator before anything else runs: one arena, large blocks
// mapped on their own, and no per-thread cache. Other C libraries (the browser's, Android's) are left
// to manage their heaps their own way.
#pragma once

#include <optional>
#include <string>

// Sets what can be set in-process and, when the per-thread cache is still on, runs this executable
// again (same arguments, same process id) with it turned off, unless something is preloaded into
// the process (a checker or profiler keeps the process it started). Returns only when no new start
// was needed or it failed; call it first thing in main, before any thread starts.
void KeepTheHeapCompact(char** argv);

// The GLIBC_TUNABLES value that turns the per-thread cache off while keeping what `current` (the
// variable's value, or null when unset) already asks for, or nothing when `current` already sets
// the cache's size, which is then the user's choice to keep.
std::optional<std::string> TunablesWithoutThreadCache(const char* current);
