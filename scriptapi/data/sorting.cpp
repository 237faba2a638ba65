// Sorting and shuffling of script arrays named by text.
#include "scriptapi/data/sorting.h"

#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/random.h"  // Required for: staticrandom
#include "scriptapi/builtin.h"

namespace {

// One partition step from value[lo] as pivot; the last j.
template <bool Decreasing>
int Partition(int* indices, float* values, int lo, int hi) {
  const float pivot = values[lo];
  int i = lo - 1, j = hi + 1;
  for (;;) {
    do {
      --j;
    } while (j > lo && (Decreasing ? values[j] < pivot : values[j] > pivot));
    do {
      ++i;
    } while (i < hi && (Decreasing ? values[i] > pivot : values[i] < pivot));
    if (i >= j) return j;
    std::swap(values[i], values[j]);
    std::swap(indices[i], indices[j]);
  }
}

// The ranges lo..j and j+1..hi are disjoint, so sorting the smaller first
// gives the same result as the left-first order.
template <bool Decreasing>
void Sort(int* indices, float* values, int lo, int hi) {
  while (lo < hi) {
    const int j = Partition<Decreasing>(indices, values, lo, hi);
    if (j - lo < hi - j) {
      Sort<Decreasing>(indices, values, lo, j);
      lo = j + 1;
    } else {
      Sort<Decreasing>(indices, values, j + 1, hi);
      hi = j;
    }
  }
}

int SortNamed(Variable* args, bool decreasing, const char* name) {
  Fonction* f = ScriptCallingFunction();
  Variable* indices = ScriptVariableByName(f, ArgText(args, 0), VAR_INT_ARRAY);
  Variable* values = ScriptVariableByName(f, ArgText(args, 1), VAR_FLOAT_ARRAY);
  if (!indices || !values || !indices->idata || !values->fdata) return -1;
  const int nb = ArgInt(args, 2);
  if (nb <= 1) return 0;
  const int held = std::min(ScriptVariableElements(indices), ScriptVariableElements(values));
  if (nb > held) {
    ScriptRefuseOverbounds(name, nb, held);
    return -1;
  }
  if (decreasing)
    QuickSortIV(indices->idata, values->fdata, 0, nb - 1);
  else
    QuickSortIVm(indices->idata, values->fdata, 0, nb - 1);
  return 0;
}

// Byte size of a structure type of the running program, or -1.
int StructBytes(const Fonction* f, int type) {
  if (type < 0 || !f || !f->structs || !f->nstructs || type >= *f->nstructs) return -1;
  return f->structs[type].size;
}

}  // namespace

void QuickSortIV(int* indices, float* values, int lo, int hi) { Sort<true>(indices, values, lo, hi); }
void QuickSortIVm(int* indices, float* values, int lo, int hi) { Sort<false>(indices, values, lo, hi); }

int script_sort(Variable* args) { return SortNamed(args, true, "arrayMaxSort"); }
int script_sort2(Variable* args) { return SortNamed(args, false, "arrayMinSort"); }

int script_arrayshake(Variable* args) {
  static const char kName[] = "arrayShake";
  Fonction* f = ScriptCallingFunction();
  const char* name = ArgText(args, 0);
  Variable* v = f && name[0] ? f->QuelleVar(name) : nullptr;
  if (!v) return -1;
  const int nb = ArgInt(args, 1), pc = ArgInt(args, 2);
  unsigned char* bytes = nullptr;
  long long stride = 0, held = 0;
  if (v->type == VAR_INT_ARRAY && v->idata) {
    bytes = reinterpret_cast<unsigned char*>(v->idata);
    stride = 4;
    held = ScriptVariableElements(v);
  } else if (v->type == VAR_FLOAT_ARRAY && v->fdata) {
    bytes = reinterpret_cast<unsigned char*>(v->fdata);
    stride = 4;
    held = ScriptVariableElements(v);
  } else if (v->type == VAR_STRUCT && v->fdata && v->size > 0) {
    stride = StructBytes(f, v->struct_type);
    bytes = reinterpret_cast<unsigned char*>(v->fdata);
    held = stride > 0 ? v->size / stride : 0;
  }
  if (!bytes || stride <= 0 || nb <= 0) return 0;
  if (nb > held) {
    ScriptRefuseOverbounds(kName, nb, held);
    return -1;
  }
  std::vector<unsigned char> temporary(static_cast<size_t>(stride));
  for (long long i = 0; i < nb; ++i) {
    for (long long j = 0; j < nb; ++j) {
      if (staticrandom() % 100 <= pc || i == j) continue;
      unsigned char* a = bytes + i * stride;
      unsigned char* b = bytes + j * stride;
      memcpy(temporary.data(), a, size_t(stride));
      memcpy(a, b, size_t(stride));
      memcpy(b, temporary.data(), size_t(stride));
    }
  }
  return 0;
}
