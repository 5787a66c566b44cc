// C++20 coroutines on every standard library the game builds with. The browser build's libc++ (13)
// ships them only as <experimental/coroutine>, while its compiler already speaks the standard
// keywords: the few names the engine uses are brought into std there, so the routine code is written
// once against std::coroutine_handle and friends. Include this instead of <coroutine>.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
