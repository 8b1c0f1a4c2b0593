// The walker that goes by itself (--auto): its left hand on the wall, it opens each door it
// meets; one step, turn or door at a time. A wall that goes round an island brings it back to
// where it was without the way out: then it takes the shortest route from there.
#pragma once
#include <cstdint>

void autowalk_reset(); // a fresh walk: the next action looks to the left first

// One action: along the left-hand wall, turn left towards an opening on the left, else open
// the closed door ahead, else step forward, else turn right; on the shortest route, turn
// towards its next cell, else open the door there, else step.
void autowalk_act();
