// Reproducible random numbers read from a fixed table, and the processor yield.
#pragma once

enum { FILE_RAND_SIZE = 65536 };

// Outputs 1..65536 of the classic C-library generator (214013, 2531011, seed 1).
extern const int* const FILE_RAND;
extern int SIZE_RAND;
// Shared cursor into FILE_RAND, always within 0..65535.
extern int pos_RAND;

int staticrandom();
void initrandom();
// Gives up the processor to other threads.
int VMYIELD();
