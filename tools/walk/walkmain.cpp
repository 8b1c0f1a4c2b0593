// corrix-walk: a first-person walk through a corrix maze, in a window, headless or in a
// browser page.
#include "walk/walkrun.h"

int main(int argc, char** argv) {
    return walk_main(argc, argv);
}
