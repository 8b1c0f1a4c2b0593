// The window's title and close question. The title is composed whenever something it shows
// changes and handed to the window only when its text differs; while carving it is handed on
// at most a few times a second, since the count changes on nearly every step.
#include "platform/glue/frame.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int16_t MOST_CELLS = 2700; // a target above this can never be reached

struct FrameState {
    FrameMode mode;
    int16_t unsaved;
    int16_t carving_count;
    int16_t carving_target;
    char name[FRAME_NAME_SIZE];
    char note[FRAME_NAME_SIZE];
    char title[FRAME_TITLE_SIZE];
};

FrameState frame;

const char* modename(FrameMode mode) {
    switch (mode) {
    case FRAME_PLAN:
        return "plan";
    case FRAME_EDIT:
        return "edit mode";
    case FRAME_VIEW3D:
        return "3-D view";
    case FRAME_HELP:
        return "help";
    case FRAME_SAVE_PROMPT:
        return "save: file name?";
    case FRAME_LOAD_PROMPT:
        return "load: file name?";
    case FRAME_ANGLE_PROMPT:
        return "3-D view: angle?";
    case FRAME_EXIT_PROMPT:
        return "leave?";
    default:
        return "";
    }
}

void copyname(char* buffer, const char* name) {
    snprintf(buffer, FRAME_NAME_SIZE, "%s", name == nullptr ? "" : name);
}

void compose() {
    char* title = frame.title;
    const size_t size = sizeof frame.title;
    if (frame.mode == FRAME_CARVING) {
        if (frame.carving_target > 0 && frame.carving_target <= MOST_CELLS) {
            snprintf(title, size, "corrix \u2014 carving %d of %d, press a key to stop",
                     frame.carving_count, frame.carving_target);
        } else {
            snprintf(title, size, "corrix \u2014 carving %d, press a key to stop",
                     frame.carving_count);
        }
        return;
    }
    if (frame.mode == FRAME_START) {
        snprintf(title, size, "corrix");
        return;
    }
    const char* name = frame.name[0] != '\0' ? frame.name : "untitled";
    int length = snprintf(title, size, "corrix \u2014 %s%s \u2014 %s", frame.unsaved ? "*" : "",
                          name, modename(frame.mode));
    if (frame.note[0] != '\0' && length >= 0 && static_cast<size_t>(length) < size) {
        snprintf(title + length, size - static_cast<size_t>(length), " \u2014 printed to %s",
                 frame.note);
    }
}

// Composes the title anew, except for a new carving count alone: that changes on nearly every
// step, and frame_title composes the title whenever it is asked for.
void update(bool throttled) {
    if (throttled) {
        return;
    }
    compose();
}

} // namespace

void frame_reset() {
    frame = FrameState{};
    frame.mode = FRAME_START;
    frame.carving_count = -1;
}

void frame_mode(FrameMode mode) {
    frame.mode = mode;
    update(false);
}

FrameMode frame_current_mode() {
    return frame.mode;
}

void frame_carving(int16_t count, int16_t target) {
    if (frame.mode == FRAME_CARVING && count == frame.carving_count &&
        target == frame.carving_target) {
        return;
    }
    bool entering = frame.mode != FRAME_CARVING;
    frame.mode = FRAME_CARVING;
    frame.carving_count = count;
    frame.carving_target = target;
    update(!entering);
}

void frame_note_print(const char* destination) {
    copyname(frame.note, destination);
    update(false);
}

void frame_clear_note() {
    if (frame.note[0] != '\0') {
        frame.note[0] = '\0';
        update(false);
    }
}

void frame_mark_unsaved() {
    if (!frame.unsaved) {
        frame.unsaved = -1;
        update(false);
    }
}

void frame_mark_saved(const char* name) {
    frame.unsaved = 0;
    copyname(frame.name, name);
    update(false);
}

int16_t frame_unsaved() {
    return frame.unsaved;
}

const char* frame_file_name() {
    return frame.name;
}

const char* frame_title() {
    compose();
    return frame.title;
}
