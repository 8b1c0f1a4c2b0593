// corrix: carves, edits, shows and prints 60 x 45 mazes.
#include "driver/entry.h"
#include "driver/recovery.h"

int main(int argc, char** argv) {
    // Before any other thread starts: a signal then keeps unsaved work and ends the run.
    recovery_install();
    return corrix_run(argc, argv);
}
