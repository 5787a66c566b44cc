/* Preloaded into the game by scripts/kill_check.py: counts the process's writes to the settings
 * store's files (prefs.sqlite and its -wal and -journal; a truncation counts as a write too) and,
 * when HARBOR_KILL_AT_WRITE=N, sends itself SIGKILL just before the Nth, so that the disk holds
 * exactly what a crash at that moment would leave. HARBOR_KILL_WRITE_LOG=FILE appends one line a
 * write: "N call file offset bytes". Nothing else changes: every call goes on to the C library's. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long writes;

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

/* The store's file behind fd, or 0 when fd is something else. */
static int StoreFile(int fd, char* path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, size - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  return strncmp(base, "prefs.sqlite", 12) == 0 && strstr(base, ".corrupt") == NULL && strstr(base, "-shm") == NULL;
}

static void BeforeWrite(int fd, const char* call, long long offset, size_t bytes) {
  char path[4096];
  if (!StoreFile(fd, path, sizeof path)) return;
  long n = __atomic_add_fetch(&writes, 1, __ATOMIC_SEQ_CST);
  const char* log = getenv("HARBOR_KILL_WRITE_LOG");
  if (log && *log) {
    static ssize_t (*realWrite)(int, const void*, size_t);
    if (!realWrite) realWrite = (ssize_t(*)(int, const void*, size_t))Real("write");
    int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out >= 0) {
      char line[4200];
      const char* base = strrchr(path, '/');
      int len = snprintf(line, sizeof line, "%ld %s %s %lld %zu\n", n, call, base ? base + 1 : path, offset, bytes);
      if (len > 0) realWrite(out, line, (size_t)len);
      close(out);
    }
  }
  const char* at = getenv("HARBOR_KILL_AT_WRITE");
  if (at && atol(at) == n) kill(getpid(), SIGKILL);
}

ssize_t write(int fd, const void* buf, size_t n) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))Real("write");
  BeforeWrite(fd, "write", -1, n);
  return real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))Real("pwrite");
  BeforeWrite(fd, "pwrite", (long long)offset, n);
  return real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off64_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t, off64_t))Real("pwrite64");
  BeforeWrite(fd, "pwrite64", (long long)offset, n);
  return real(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
  static ssize_t (*real)(int, const struct iovec*, int);
  if (!real) real = (ssize_t(*)(int, const struct iovec*, int))Real("writev");
  BeforeWrite(fd, "writev", -1, 0);
  return real(fd, iov, count);
}

int ftruncate(int fd, off_t length) {
  static int (*real)(int, off_t);
  if (!real) real = (int (*)(int, off_t))Real("ftruncate");
  BeforeWrite(fd, "ftruncate", (long long)length, 0);
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  static int (*real)(int, off64_t);
  if (!real) real = (int (*)(int, off64_t))Real("ftruncate64");
  BeforeWrite(fd, "ftruncate64", (long long)length, 0);
  return real(fd, length);
}
