/* The reference carve as a program of its own: `corrix_reference_carve [SEED [TARGET]]` carves
   (seed 1, 1900 cells unless told) and exits, so that the whole headless run of corrix can be
   timed against it process against process, start-up and exit included. */
#include "reference_carve.h"

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    unsigned short seed = (unsigned short)(argc > 1 ? atoi(argv[1]) : 1);
    short target = (short)(argc > 2 ? atoi(argv[2]) : 1900);
    int listed = reference_carve(seed, target);
    if (listed != target) {
        fprintf(stderr, "corrix_reference_carve: %d cells listed of %d\n", listed, target);
        return 1;
    }
    return 0;
}
