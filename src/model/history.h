// Undo and redo of the changes that replace or move the maze or change one of its sides: a
// fixed ring of whole-model states, the oldest dropped once the ring is full.
#pragma once
#include <cstdint>

constexpr int16_t UNDO_STEPS = 128; // states kept, undo and redo steps together

void history_reset(); // nothing to undo or redo

// Called just before a change: keeps the model as it stands.
void history_begin();
// Called after the change: when the model now differs from what history_begin kept, that
// state becomes the newest undo step, the redo steps are dropped and the maze is unsaved.
// -1 when it was kept, 0 when the change changed nothing.
int16_t history_commit();
// -1 while the model differs from what history_begin kept.
int16_t history_changed();

// One change as undo and redo know it: the model is kept, change() runs, and what it changed
// becomes the newest undo step (history_begin, then history_commit). Every command that changes
// the maze runs through here, so that no change can be recorded against an older state.
// Gives history_commit's answer.
template <typename Change> int16_t history_record(Change change) {
    history_begin();
    change();
    return history_commit();
}

// Puts the model back to the state before the last change (or after the last undone one);
// the maze is unsaved afterwards. -1 when there was a step to take, else 0 and no change.
int16_t history_undo();
int16_t history_redo();

int16_t history_undo_steps();
int16_t history_redo_steps();
