// The undo ring. Slots base .. base + undo_count - 1 (modulo the ring) hold the undo steps,
// oldest first; the redo steps follow them, the nearest first. Undoing swaps the model with
// the newest undo step, which then becomes the nearest redo step, and redoing swaps back, so
// one ring holds both without copying a state twice.
#include "model/history.h"

#include "model/maze.h"
#include "platform/glue/frame.h"

namespace {

MazeState ring[UNDO_STEPS];
MazeState pending; // the model as history_begin found it
MazeState current; // the model during a swap
int16_t base = 0;
int16_t undo_count = 0;
int16_t redo_count = 0;

MazeState& slot(int16_t offset) {
    return ring[(base + offset) % UNDO_STEPS];
}

// Swaps the model with the state in s.
void swap_model(MazeState& s) {
    maze_save_state(&current);
    maze_restore_state(&s);
    s = current;
}

} // namespace

void history_reset() {
    base = 0;
    undo_count = 0;
    redo_count = 0;
    maze_save_state(&pending);
}

void history_begin() {
    maze_save_state(&pending);
}

int16_t history_changed() {
    return maze_state_equal(&pending) ? 0 : -1;
}

int16_t history_commit() {
    if (!history_changed()) {
        return 0;
    }
    redo_count = 0;
    if (undo_count == UNDO_STEPS) {
        base = static_cast<int16_t>((base + 1) % UNDO_STEPS);
        undo_count--;
    }
    slot(undo_count) = pending;
    undo_count++;
    frame_mark_unsaved();
    return -1;
}

int16_t history_undo() {
    if (undo_count == 0) {
        return 0;
    }
    undo_count--;
    redo_count++;
    swap_model(slot(undo_count));
    frame_mark_unsaved();
    return -1;
}

int16_t history_redo() {
    if (redo_count == 0) {
        return 0;
    }
    swap_model(slot(undo_count));
    undo_count++;
    redo_count--;
    frame_mark_unsaved();
    return -1;
}

int16_t history_undo_steps() {
    return undo_count;
}

int16_t history_redo_steps() {
    return redo_count;
}
