/* A carve of the maze written apart from the program, in plain C, for the benchmarks to
   measure the program's carve against: the same walk and the same draws, with an index from
   cell to slot, and no screen. */
#ifndef CORRIX_REFERENCE_CARVE_H
#define CORRIX_REFERENCE_CARVE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Carves from an empty grid with the generator seeded with seed until target cells are
   listed (at most 2700, every cell of the grid: a target above that is never met), with the
   default chances (walls 0.47, doors 0.75, arches 0.60); gives the number of cells listed. */
int reference_carve(unsigned short seed, short target);

/* The cell numbers (row * 60 + column) of the last carve, in the order they were listed. */
const short* reference_cells(void);

#ifdef __cplusplus
}
#endif

#endif
