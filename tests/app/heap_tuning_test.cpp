#include "app/heap_tuning.h"

#include "app/game_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

TEST(HeapTuning, TheThreadCacheGoesOffAndWhatTheUserSetIsKept) {
  struct Case {
    const char* current;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {nullptr, "glibc.malloc.tcache_count=0"},
      {"", "glibc.malloc.tcache_count=0"},
      {"glibc.malloc.mxfast=0", "glibc.malloc.mxfast=0:glibc.malloc.tcache_count=0"},
      // The user's own cache size stands, wherever it is in the list.
      {"glibc.malloc.tcache_count=5", std::nullopt},
      {"glibc.malloc.mxfast=0:glibc.malloc.tcache_count=7", std::nullopt},
      // Names that only contain ours, or a value that does, are other settings.
      {"glibc.malloc.tcache_count_max=3", "glibc.malloc.tcache_count_max=3:glibc.malloc.tcache_count=0"},
      {"x.y=glibc.malloc.tcache_count", "x.y=glibc.malloc.tcache_count:glibc.malloc.tcache_count=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current ? c.current : "(unset)");
    EXPECT_EQ(TunablesWithoutThreadCache(c.current), c.want);
  }
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The game itself, started without the setting, runs with it: the one new start happened and kept
// the process (a kill script and a parent waiting on the process id see the same game).
TEST(HeapTuning, TheGameRunsWithTheThreadCacheOffUnderItsOwnProcessId) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("heap-tuning-{}", getpid());
  std::filesystem::create_directories(dir);
  std::vector<std::string> env;
  // Started as a player starts it: no tunables of its own, nothing preloaded.
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.rfind("GLIBC_TUNABLES=", 0) != 0 && entry.rfind("LD_PRELOAD=", 0) != 0) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = gamerun::kBinary.string(), data = (dir / "data").string();
  std::vector<std::string> args{exe, "--headless", "--seconds", "3600", "--data-dir", data};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&quiet);
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(fmt::format("/proc/{}/environ", pid));
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find('\0', at);
      if (end == std::string::npos) end = all.size();
      if (all.compare(at, 15, "GLIBC_TUNABLES=") == 0) seen = all.substr(at + 15, end - at - 15);
      at = end + 1;
    }
    if (!seen.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(seen, "glibc.malloc.tcache_count=0");
}
#endif

}  // namespace
