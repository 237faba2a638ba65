// The random face subsets drawn from the random table.
#include "editor/textcommands/tagsubsets.h"

#include "foundation/random.h"  // Required for: staticrandom()

std::vector<int> ShuffledOrder(int n) {
  if (n <= 0) return {};
  std::vector<int> pool(n), order(n);
  for (int i = 0; i < n; ++i) pool[i] = i;
  for (int k = n; k >= 1; --k) {
    int r = staticrandom() % k;
    if (r < 0) r += k;
    order[n - k] = pool[r];
    pool[r] = pool[k - 1];
  }
  return order;
}

void SwapPasses(std::vector<int>& order) {
  const int n = (int)order.size();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if ((staticrandom() & 255) >= 129) {
        const int t = order[i];
        order[i] = order[j];
        order[j] = t;
      }
}
