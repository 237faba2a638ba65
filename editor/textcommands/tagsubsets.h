// The random face subsets drawn from the random table: the shuffled order of
// n faces and the n x n swap passes over it. The face tag commands and the
// lines that replay them draw the same numbers in the same order.
#pragma once

#include <vector>

// The numbers 0 .. n - 1 shuffled with staticrandom(): for k from n down to 1,
// r = draw mod k, the next entry is pool[r] and pool[r] = pool[k - 1].
std::vector<int> ShuffledOrder(int n);
// For every i and, inside, every j of the order: entries i and j swapped when
// the low byte of the draw is 129 or more.
void SwapPasses(std::vector<int>& order);
