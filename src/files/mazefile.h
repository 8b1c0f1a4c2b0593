// The maze text file: one line "%2d %2d %2d %2d %2d %2d" per listed cell, CR LF on disk.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int16_t OUTPUT_NAME_SIZE = 40;
constexpr int16_t INPUT_NAME_SIZE = 4096;

extern FILE* out_stream;
extern char output_name[OUTPUT_NAME_SIZE];
extern char input_name[INPUT_NAME_SIZE];

void mazefile_reset(); // out_stream standard output, both names empty

int16_t readnodes(const char* name); // -1 when the file was opened and read, else 0
void writenodes();
void savenodes();

// Fault injection for tests of saving: the k-th file operation of a save (open, write,
// flush, sync, close, rename; counted from 1) fails. 0 turns it off.
void mazefile_fail_operation(int32_t k);
int32_t mazefile_operation_count(); // operations the last save made
