// Between the rx scheduler and the routines it drives; not for game code.
#pragma once

#include <cstdint>

namespace engine::rx::detail {

// Installs the Routines and AfterFrame stage work on first use.
void EnsureStages();

// True inside a frame whose Routines pass has not run yet (the frame's time is not in the clock):
// work started now counts from the frame after this one.
bool FramePassPending();
double Clock();  // s: frame time summed by the Routines passes so far
int64_t Pass();  // Routines passes run so far
// Slack for comparing due times with the clock (float frame times drift in the sum).
double Slack(double clock, float dt);

// Routines: resumed first in every Routines stage; dropped by rx::Reset.
void RunRoutines(float dt);
void ResetRoutines();

}  // namespace engine::rx::detail
