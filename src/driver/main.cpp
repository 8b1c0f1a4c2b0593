// corrix: carves, edits, shows and prints 60 x 45 mazes.
#include "driver/entry.h"

int main(int argc, char** argv) {
    return corrix_run(argc, argv);
}
