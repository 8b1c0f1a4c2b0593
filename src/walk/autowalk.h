// The walker that goes by itself (--auto): its left hand on the wall, it opens each door it
// meets; one step, turn or door at a time.
#pragma once
#include <cstdint>

void autowalk_reset(); // a fresh walk: the next action looks to the left first

// One action of the left-hand walk: turn left towards an opening on the left, else open the
// closed door ahead, else step forward, else turn right.
void autowalk_act();
