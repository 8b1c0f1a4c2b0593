// The plan view: the maze seen from above on the 640 x 480 screen (dark grey field, yellow
// floors, light grey side lines with door and arch marks) and the status line on text row 1.
// Drawing the plan turns every unset side of a listed cell into a wall.
#include "display/planview.h"

#include "console/console.h"
#include "display/screen.h"
#include "model/maze.h"
#include "platform/pc/palette.h"

#include <cstring>

const PixelOffset DoorPixels[4][10] = {
    {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}},
    {{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}, {9, 3}, {9, 4}, {9, 5}, {9, 6}, {9, 7}},
    {{3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}},
    {{0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}},
};

const PixelOffset ArchPixels[4][11] = {
    {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {3, 1}, {4, 1}, {6, 1}, {7, 1}, {3, 2}, {7, 2}},
    {{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}, {9, 3}, {9, 4}, {9, 6}, {9, 7}, {8, 3}, {8, 7}},
    {{3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {3, 9}, {4, 9}, {6, 9}, {7, 9}, {3, 8}, {7, 8}},
    {{0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {1, 3}, {1, 4}, {1, 6}, {1, 7}, {2, 3}, {2, 7}},
};

namespace {

// A kept failure shorter than this leaves the node count at columns 69 to 79.
constexpr size_t FAILURE_ROOM = 68;

} // namespace

const PixelOffset SIDE_LINES[4][2] = {
    {{0, 0}, {10, 0}},
    {{10, 0}, {10, 10}},
    {{0, 10}, {10, 10}},
    {{0, 0}, {0, 10}},
};

void draw_field() {
    set_color(COLOR_DARK_GREY);
    for (int16_t y = PLAN_FIELD_TOP; y <= PLAN_FIELD_BOTTOM; y++) {
        move_to(PLAN_LEFT, y);
        line_to(640, y);
    }
}

void wall_unset_sides() {
    for_each_listed_cell([](int16_t, int16_t column, int16_t row) {
        for (int16_t side = NORTH; side <= WEST; side++) {
            uint8_t& code = side_of(column, row, side);
            if (code == SIDE_UNSET) {
                code = SIDE_WALL;
            }
        }
        return true;
    });
}

bool draw_side_mark(int16_t x, int16_t y, int16_t side, int16_t code) {
    switch (code) {
    case SIDE_WALL:
        drawwall(x, y, side);
        return true;
    case SIDE_DOOR:
        drawdoor(x, y, side);
        return true;
    case SIDE_ARCH:
        drawarch(x, y, side);
        return true;
    default:
        return false;
    }
}

void drawplan() {
    set_graphics_mode();
    draw_field();
    drawfloors();

    // A side is drawn from its own byte alone, so turning them all first draws the same.
    wall_unset_sides();
    for_each_listed_cell([](int16_t, int16_t column, int16_t row) {
        int16_t x = PLAN_LEFT + CELL_SIZE * column;
        int16_t y = PLAN_TOP + CELL_SIZE * row;
        for (int16_t side = NORTH; side <= WEST; side++) {
            draw_side_mark(x, y, side, side_of(column, row, side));
        }
        return true;
    });

    clearstatus();
    showcommands();
}

void drawfloors() {
    set_color(COLOR_YELLOW);
    for_each_listed_cell([](int16_t, int16_t column, int16_t row) {
        int16_t x0 = PLAN_LEFT + CELL_SIZE * column;
        int16_t y0 = PLAN_TOP + CELL_SIZE * row;
        for (int16_t y = y0; y < y0 + FLOOR_HEIGHT; y++) {
            move_to(x0, y);
            line_to(x0 + FLOOR_WIDTH - 1, y);
        }
        return true;
    });
}

void drawwall(int16_t x, int16_t y, int16_t side) {
    set_color(COLOR_LIGHT_GREY);
    if (side < NORTH || side > WEST) {
        return;
    }
    move_to(x + SIDE_LINES[side][0].dx, y + SIDE_LINES[side][0].dy);
    line_to(x + SIDE_LINES[side][1].dx, y + SIDE_LINES[side][1].dy);
}

void drawdoor(int16_t x, int16_t y, int16_t side) {
    drawwall(x, y, side);
    if (side < NORTH || side > WEST) {
        return;
    }
    set_color(COLOR_LIGHT_BLUE);
    for (const PixelOffset& offset : DoorPixels[side]) {
        put_pixel(x + offset.dx, y + offset.dy);
    }
}

void drawarch(int16_t x, int16_t y, int16_t side) {
    drawwall(x, y, side);
    if (side < NORTH || side > WEST) {
        return;
    }
    set_color(COLOR_RED);
    for (const PixelOffset& offset : ArchPixels[side]) {
        put_pixel(x + offset.dx, y + offset.dy);
    }
}

void drawopen(int16_t x, int16_t y, int16_t side) {
    set_color(COLOR_YELLOW);
    switch (side) {
    case NORTH:
        fill_rect(x + 1, y, x + 9, y + 2);
        put_pixel(x, y);
        put_pixel(x + 10, y);
        break;
    case EAST:
        fill_rect(x + 8, y + 1, x + 9, y + 9);
        put_pixel(x + 10, y);
        put_pixel(x + 10, y + 10);
        break;
    case SOUTH:
        fill_rect(x, y + 8, x + 9, y + 9);
        put_pixel(x, y + 10);
        put_pixel(x + 10, y + 10);
        break;
    case WEST:
        fill_rect(x, y + 1, x + 2, y + 9);
        put_pixel(x, y);
        put_pixel(x, y + 10);
        break;
    default:
        break;
    }
}

void showcommands() {
    text_at(1, 1);
    // A failure that the redraw would have replaced stands in place of the command list
    // until the next key; the node count keeps its place when there is room.
    const char* failure = kept_failure();
    if (failure[0] != '\0') {
        if (strlen(failure) < FAILURE_ROOM) {
            print_text("%-68sNODES: %4d", failure, nodecount);
        } else {
            print_text("%.79s", failure);
        }
        return;
    }
    print_text("Commands: ?,E,S,L,3,C,X,R,ESC                                       NODES: %4d",
               nodecount);
}

void clearstatus() {
    text_at(1, 1);
    print_text("                                                                ");
    text_at(1, 1);
}
