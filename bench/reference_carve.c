/* A carve of the maze written apart from the program, in plain C: the grid of side codes, the
   list of cells in the order they were listed (with an index from cell to slot, so that
   listing a cell costs the same whatever the list holds), the walker that keeps its left hand
   on the boundary, the search for a listed cell with an undecided side, the reopening of a
   row end, and the loop that runs them until the target is met. Nothing is shown and no key
   is polled: this is the work the program's carve cannot avoid. */
#include "reference_carve.h"

enum {
    COLUMNS = 60,
    ROWS = 45,
    CELLS = COLUMNS * ROWS,
    STALLS = 500, /* steps in a row without a new cell before the search */
    START_COLUMN = 32,
    START_ROW = 28
};

enum { UNSET = 0, WALL = 1, DOOR = 2, ARCH = 3, OPEN = 4 };
enum { NORTH = 0, EAST = 1, SOUTH = 2, WEST = 3 };

static const double WALL_CHANCE = 0.47;
static const double DOOR_CHANCE = 0.75;
static const double ARCH_CHANCE = 0.60;

static unsigned char side[COLUMNS][ROWS][4];
static short cells[CELLS];   /* listed cells, in order */
static short slot_of[CELLS]; /* where each cell stands in cells[], -1 when not listed */
static int listed;
static int target_count;
static int x, y, heading;
static unsigned int state;

/* The C standard's sample generator: 0..32767. */
static int draw(void) {
    state = state * 1103515245u + 12345u;
    return (int)((state / 65536u) % 32768u);
}

static double fraction(void) {
    return draw() / 32767.0;
}

/* Lists the walker's cell unless it is listed already or the target is met. */
static void list_cell(void) {
    int cell = y * COLUMNS + x;
    if (slot_of[cell] < 0 && listed < target_count) {
        slot_of[cell] = (short)listed;
        cells[listed++] = (short)cell;
    }
}

static void move(int direction) {
    switch (direction) {
    case NORTH:
        if (y > 0)
            y--;
        break;
    case EAST:
        if (x < COLUMNS - 1)
            x++;
        break;
    case SOUTH:
        if (y < ROWS - 1)
            y++;
        break;
    case WEST:
        if (x > 0)
            x--;
        break;
    default:
        break;
    }
}

/* One step: the side on the walker's left is decided if undecided, then turned from or
   passed through. */
static void step(void) {
    int left = (heading + 3) % 4;
    unsigned char code = side[x][y][left];
    if (code == UNSET) {
        if (fraction() > WALL_CHANCE) {
            side[x][y][left] = WALL;
            heading = (left + 2) % 4;
            return;
        }
        double g = fraction();
        unsigned char kind = WALL;
        if (g > DOOR_CHANCE)
            kind = DOOR;
        if (g > ARCH_CHANCE && g < DOOR_CHANCE)
            kind = ARCH;
        if (g < ARCH_CHANCE)
            kind = OPEN;
        side[x][y][left] = kind;
        heading = left;
        move(left);
        side[x][y][(left + 2) % 4] = kind;
    } else if (code == WALL) {
        heading = (left + 2) % 4;
    } else if (code <= OPEN) {
        move(left);
        heading = (draw() + left) % 4;
    } else {
        side[x][y][left] = UNSET;
    }
}

/* The first listed cell with an undecided side, its first such side put to the walker's
   right; 0 when there is none. */
static int search(void) {
    for (int slot = 0; slot < listed; slot++) {
        int cx = cells[slot] % COLUMNS;
        int cy = cells[slot] / COLUMNS;
        for (int s = 0; s < 4; s++) {
            if (side[cx][cy][s] == UNSET) {
                x = cx;
                y = cy;
                heading = (s + 3) % 4;
                return 1;
            }
        }
    }
    return 0;
}

static int occupied(int cx, int cy) {
    const unsigned char* s = side[cx][cy];
    return s[0] + s[1] + s[2] + s[3] != 0;
}

/* A row end chosen at random among the leftmost and rightmost occupied cells of each row
   loses its walls, and the walker starts from it with a random heading. */
static void reopen(void) {
    short end_x[2 * ROWS];
    short end_y[2 * ROWS];
    for (int k = 0; k < 2 * ROWS; k++) {
        end_x[k] = -1;
        end_y[k] = -1;
    }
    for (int r = 0; r < ROWS; r++) {
        int first = COLUMNS;
        for (int c = 0; c < COLUMNS; c++) {
            if (occupied(c, r)) {
                end_x[2 * r] = (short)c;
                end_y[2 * r] = (short)r;
                first = c;
                break;
            }
        }
        for (int c = COLUMNS - 1; c > first; c--) {
            if (occupied(c, r)) {
                end_x[2 * r + 1] = (short)c;
                end_y[2 * r + 1] = (short)r;
                break;
            }
        }
    }
    int k;
    do {
        k = draw() % (2 * ROWS);
    } while (end_x[k] == -1);
    x = end_x[k];
    y = end_y[k];
    for (int s = 0; s < 4; s++) {
        if (side[x][y][s] == WALL) {
            side[x][y][s] = UNSET;
        }
    }
    heading = draw() % 4;
}

int reference_carve(unsigned short seed, short target) {
    state = seed;
    for (int c = 0; c < COLUMNS; c++) {
        for (int r = 0; r < ROWS; r++) {
            for (int s = 0; s < 4; s++) {
                side[c][r][s] = UNSET;
            }
        }
    }
    for (int cell = 0; cell < CELLS; cell++) {
        slot_of[cell] = -1;
    }
    listed = 0;
    target_count = target < CELLS ? target : CELLS;
    x = START_COLUMN;
    y = START_ROW;
    list_cell();
    heading = draw() % 4;
    int last = 0;
    int stalls = 0;
    while (listed < target_count) {
        if (stalls >= STALLS) {
            stalls = 0;
            if (!search()) {
                reopen();
            }
            continue;
        }
        step();
        list_cell();
        if (listed == last) {
            stalls++;
        } else {
            last = listed;
            stalls = 0;
        }
    }
    return listed;
}

const short* reference_cells(void) {
    return cells;
}
