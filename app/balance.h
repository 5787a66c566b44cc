// The balance report: many headless autopilot runs, each from a fresh store through --balance-levels
// levels (default one), over seeds and both layouts, as child processes of this executable (at most
// --jobs at once), with a progress bar. It writes report.json (every run's own count, a summary per
// layout the runs started on: minutes of each level, boxes loaded and the shares lost to sharks,
// waves and dry tanks, the share of runs that bought a tank boost; and the warnings: a level no run
// ended is unwinnable, a level whose median run is over the limit is too long), coins.png (the balance
// over time of every run: even layout blue, odd layout orange; grid lines every minute) and
// minutes.png (minutes per level by the layout played, a histogram in quarter-minute bars, the two
// layouts stacked; grid lines every minute).
#pragma once

#include "app/app_options.h"

#include <iosfwd>

inline constexpr double kBalanceRunSeconds = 900;     // s of game time a run may take for each level
inline constexpr double kBalanceTooLongMinutes = 10;  // a median level time over this is too long

int RunBalance(const AppOptions& options, const char* argv0, std::ostream& out, std::ostream& err);
