// The left-hand walker: as the carver's walker keeps its left hand on the boundary, this one
// turns left wherever the left is open and right wherever ahead is closed, so that it follows
// the wall on its left through the whole of its region; doors it meets, it opens.
#include "walk/autowalk.h"

#include "walk/walker.h"

namespace {

// Set by a left turn: the next action goes forward, so that in a room the walker does not turn
// round on the spot.
int16_t turned_left = 0;

bool can_enter(int16_t side) {
    const WalkState& w = walk_state;
    return walk_boundary(w.x, w.y, side) != BOUNDARY_BLOCKED;
}

} // namespace

void autowalk_reset() {
    turned_left = 0;
}

void autowalk_act() {
    const WalkState& w = walk_state;
    int16_t left = static_cast<int16_t>((w.heading + 3) % 4);
    if (turned_left == 0 && can_enter(left)) {
        walk_turn_left();
        turned_left = -1;
        return;
    }
    if (walk_boundary(w.x, w.y, w.heading) == BOUNDARY_DOOR &&
        walk_door_open(w.x, w.y, w.heading) == 0) {
        walk_toggle_door();
        return;
    }
    turned_left = 0;
    if (walk_forward() == MOVE_STEPPED) {
        return;
    }
    walk_turn_right();
}
