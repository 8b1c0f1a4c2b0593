// Edit mode: a cursor cell steered by the arrow and paging keys or by the mouse, side changes
// typed as a side letter and a code letter, the prompt on the status line and the twice
// enlarged view of the cursor's surroundings in the left margin.
#include "editor/editmode.h"

#include "console/console.h"
#include "display/planview.h"
#include "editor/mouse.h"
#include "model/history.h"
#include "model/maze.h"
#include "platform/glue/frame.h"
#include "platform/host/keycodes.h"
#include "platform/pc/palette.h"

#include <cstring>

int16_t cursor_x = 30;
int16_t cursor_y = 22;
ScreenImage CursorImage{};

namespace {

constexpr int16_t START_CURSOR_X = 30;
constexpr int16_t START_CURSOR_Y = 22;
constexpr int16_t LAST_COLUMN = GRID_COLUMNS - 1;
constexpr int16_t LAST_ROW = GRID_ROWS - 1;

// How long the blinking cross stays drawn, and then erased; the idle loop with a mouse waits
// as long between polls, so a held button refreshes the offset line a few times a second.
constexpr int32_t BLINK_MS = 125;

// The mouse ranges: a little past the screen, so the pointer reaches the cells at the edges.
constexpr int16_t MOUSE_MAX_X = 654;
constexpr int16_t MOUSE_MAX_Y = 494;
constexpr int16_t MOUSE_START_X = 340; // inside cell (30, 22)
constexpr int16_t MOUSE_START_Y = 236;

// A pointer position maps to a cell with these offsets, one less than the plan's origin.
constexpr int16_t POINTER_CELL_LEFT = PLAN_LEFT - 1;
constexpr int16_t POINTER_CELL_TOP = PLAN_TOP - 1;

constexpr int16_t MAGNIFY_SIDE = 20;
constexpr int16_t MAGNIFY_TOP = 16;
constexpr int16_t MAGNIFY_FRAME_COLOR = COLOR_LIGHT_BLUE;

struct SideKey {
    int16_t key;
    int16_t side;
    int16_t matching;
    int16_t dx; // the neighbour across the side
    int16_t dy;
};

constexpr SideKey SIDE_KEYS[] = {
    {'N', NORTH, SOUTH, 0, -1}, {'n', NORTH, SOUTH, 0, -1}, {'E', EAST, WEST, 1, 0},
    {'e', EAST, WEST, 1, 0},    {'S', SOUTH, NORTH, 0, 1},  {'s', SOUTH, NORTH, 0, 1},
    {'W', WEST, EAST, -1, 0},   {'w', WEST, EAST, -1, 0},
};

const SideKey* find_side_key(int16_t key) {
    for (const SideKey& entry : SIDE_KEYS) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

// The code a code key stands for; every key without a code of its own means unset.
int16_t code_for_key(int16_t key) {
    switch (key) {
    case 'W':
    case 'w':
        return SIDE_WALL;
    case 'D':
    case 'd':
        return SIDE_DOOR;
    case 'A':
    case 'a':
        return SIDE_ARCH;
    case 'C':
    case 'c':
    case 'O':
    case 'o':
        return SIDE_OPEN;
    default:
        return SIDE_UNSET;
    }
}

int16_t cell_left(int16_t column) {
    return static_cast<int16_t>(PLAN_LEFT + CELL_SIZE * column);
}

int16_t cell_top(int16_t row) {
    return static_cast<int16_t>(PLAN_TOP + CELL_SIZE * row);
}

// Redraws one side by its code; an unset side is drawn as a wall line.
void draw_side(int16_t x, int16_t y, int16_t side, int16_t code) {
    if (!draw_side_mark(x, y, side, code == SIDE_UNSET ? int16_t{SIDE_WALL} : code)) {
        drawopen(x, y, side);
    }
}

// The movement keys; the arrows wrap around at the grid's edges, the paging keys jump.
void move_cursor(int16_t scan) {
    switch (scan) {
    case SCAN_UP:
        cursor_y = static_cast<int16_t>(cursor_y - 1);
        if (cursor_y < 0) {
            cursor_y = LAST_ROW;
        }
        break;
    case SCAN_DOWN:
        cursor_y = static_cast<int16_t>(cursor_y + 1);
        if (cursor_y > LAST_ROW) {
            cursor_y = 0;
        }
        break;
    case SCAN_LEFT:
        cursor_x = static_cast<int16_t>(cursor_x - 1);
        if (cursor_x < 0) {
            cursor_x = LAST_COLUMN;
        }
        break;
    case SCAN_RIGHT:
        cursor_x = static_cast<int16_t>(cursor_x + 1);
        if (cursor_x > LAST_COLUMN) {
            cursor_x = 0;
        }
        break;
    case SCAN_HOME:
        cursor_x = 0;
        break;
    case SCAN_END:
        cursor_x = LAST_COLUMN;
        break;
    case SCAN_PGUP:
        cursor_y = 0;
        break;
    case SCAN_PGDN:
        cursor_y = LAST_ROW;
        break;
    default:
        break;
    }
}

void show_prompt() {
    clearstatus();
    print_text("Edit Mode: ARROWS,N,E,S,W,W,D,A,C,O,U   X:%2d  Y:%2d", cursor_x, cursor_y);
    magnify(static_cast<int16_t>(CELL_SIZE * cursor_x + PLAN_LEFT - 5),
            static_cast<int16_t>(CELL_SIZE * cursor_y + PLAN_TOP - 5));
}

enum IdleEvent : int16_t {
    IDLE_KEY = 0,
    IDLE_MOUSE = 1,
};

// Without a mouse: the cross blinks in the cursor cell, drawn while the first wait runs and
// erased while the second does, and always erased before a key is handled.
int16_t blink_until_key() {
    const int16_t x = cell_left(cursor_x);
    const int16_t y = cell_top(cursor_y);
    for (;;) {
        xor_image(x, y, &CursorImage);
        if (key_waiting()) {
            xor_image(x, y, &CursorImage);
            return IDLE_KEY;
        }
        wait_for_input(BLINK_MS);
        xor_image(x, y, &CursorImage);
        if (key_waiting()) {
            return IDLE_KEY;
        }
        wait_for_input(BLINK_MS);
    }
}

// With a mouse: a key comes first; otherwise each poll follows a wait for input or the blink
// time, except the first poll of a stay, which draws the pointer at once.
int16_t poll_until_event() {
    for (;;) {
        if (key_waiting()) {
            return IDLE_KEY;
        }
        if (!first_poll) {
            wait_for_input(BLINK_MS);
            if (key_waiting()) {
                return IDLE_KEY;
            }
        }
        if (pollmouse()) {
            return IDLE_MOUSE;
        }
    }
}

// The code key after a side letter: waits for it without spinning.
int16_t read_code_key() {
    while (!key_waiting()) {
        wait_for_input(-1);
    }
    return read_key();
}

// Ctrl+Z and Ctrl+Y: the last change undone or redone, and the plan drawn again from the
// model, since more than one side may have changed. The cursor stays where it was.
void undo_side(int16_t key) {
    const int16_t stepped = key == KEY_UNDO ? history_undo() : history_redo();
    if (!stepped) {
        return;
    }
    drawplan();
    if (mouse_present) {
        // The new plan cleared the pointer with the screen: the next poll draws it again.
        pointer_shown = 0;
        first_poll = -1;
    }
}

} // namespace

void editmode_reset() {
    cursor_x = START_CURSOR_X;
    cursor_y = START_CURSOR_Y;
    std::memset(&CursorImage, 0, sizeof CursorImage);
}

void editmaze() {
    // The cross is drawn on the status line just blanked and kept as the cell cursor; the
    // next prompt blanks it again.
    clearstatus();
    set_color(COLOR_WHITE);
    move_to(5, 2);
    line_to(5, 8);
    move_to(2, 5);
    line_to(8, 5);
    grab_image(0, 0, 9, 9, &CursorImage);
    cursor_x = START_CURSOR_X;
    cursor_y = START_CURSOR_Y;

    if (mouse_present) {
        mousecall(7, 0, MOUSE_MAX_X);
        mousecall(8, 0, MOUSE_MAX_Y);
        mousecall(4, MOUSE_START_X, MOUSE_START_Y);
        mousecall(3);
        pointer_x = mouse_x;
        pointer_y = mouse_y;
        // The plan drawn since an earlier stay cleared the screen, pointer and all: the first
        // poll draws the pointer afresh at the entry position.
        pointer_shown = 0;
        first_poll = -1;
    }
    frame_mode(FRAME_EDIT);

    for (;;) {
        show_prompt();

        const int16_t event = mouse_present ? poll_until_event() : blink_until_key();
        if (event == IDLE_MOUSE) {
            cursor_x = static_cast<int16_t>((pointer_x - POINTER_CELL_LEFT) / CELL_SIZE);
            cursor_y = static_cast<int16_t>((pointer_y - POINTER_CELL_TOP) / CELL_SIZE);
            if (mouse_buttons > 0) {
                showmouseinfo(cursor_x, cursor_y);
            }
            continue;
        }

        const int16_t key = read_key();
        clear_failure();
        if (key == 0) {
            move_cursor(read_key());
            continue;
        }
        if (key == KEY_ESC) {
            return;
        }
        if (key == KEY_UNDO || key == KEY_REDO) {
            undo_side(key);
            continue;
        }
        if (find_side_key(key) != nullptr) {
            const int16_t codekey = read_code_key();
            if (codekey == KEY_ESC) {
                continue;
            }
            const int16_t code = code_for_key(codekey);
            if (mouse_present) {
                mousecall(2);
            }
            history_record([&] { setside(cursor_x, cursor_y, key, code); });
            if (mouse_present) {
                mousecall(1);
            }
        }
    }
}

void magnify(int16_t x0, int16_t y0) {
    // Column by column, each source column read before the view's later columns are painted.
    for (int16_t i = 0; i < MAGNIFY_SIDE; ++i) {
        for (int16_t j = 0; j < MAGNIFY_SIDE; ++j) {
            set_color(get_pixel(static_cast<int16_t>(x0 + i), static_cast<int16_t>(y0 + j)));
            fill_rect(static_cast<int16_t>(2 * i), static_cast<int16_t>(MAGNIFY_TOP + 2 * j),
                      static_cast<int16_t>(2 * i + 1),
                      static_cast<int16_t>(MAGNIFY_TOP + 1 + 2 * j));
        }
    }
    set_color(MAGNIFY_FRAME_COLOR);
    frame_rect(0, MAGNIFY_TOP, 2 * MAGNIFY_SIDE - 1, MAGNIFY_TOP + 2 * MAGNIFY_SIDE - 1);
}

void setside(int16_t column, int16_t row, int16_t key, int16_t code) {
    const SideKey* entry = find_side_key(key);
    if (entry == nullptr) {
        return;
    }
    if (code < SIDE_UNSET || code > SIDE_OPEN) {
        return;
    }
    // The mouse can put the cursor beside the grid; such a cell has no sides to change.
    if (!ingrid(column, row)) {
        return;
    }

    side_of(column, row, entry->side) = static_cast<uint8_t>(code);
    const int16_t nx = static_cast<int16_t>(column + entry->dx);
    const int16_t ny = static_cast<int16_t>(row + entry->dy);
    const int16_t neighbour_inside = ingrid(nx, ny);
    if (neighbour_inside) {
        side_of(nx, ny, entry->matching) = static_cast<uint8_t>(code);
    }

    draw_side(cell_left(column), cell_top(row), entry->side, code);
    walk_x = column;
    walk_y = row;
    make_room_for_walker();
    checknodes();

    if (!neighbour_inside) {
        return;
    }
    // The neighbour is redrawn and listed only when the side becomes a passage.
    if (code == SIDE_DOOR || code == SIDE_ARCH || code == SIDE_OPEN) {
        draw_side(cell_left(nx), cell_top(ny), entry->matching, code);
        walk_x = nx;
        walk_y = ny;
        make_room_for_walker();
        checknodes();
    }
}

void showmouseinfo(int16_t column, int16_t row) {
    text_at(28, 1);
    print_text("MX: %4d  MY: %4d  B: %4x", pointer_x - cell_left(column), pointer_y - cell_top(row),
               static_cast<unsigned>(mouse_buttons));
}
