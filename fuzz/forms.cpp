// Fuzzes forms and their booleans. The input holds a 36-byte head (two point
// counts, a pick byte, a point index, a builder count and turns, four floats:
// two sizes and b's translation) and then the points of the two forms as float
// pairs, read as far as the input goes. Both forms go through Boolean in both
// modes and orders (up to 1,024 points each), Add, every builder and edit,
// optimize, and a boolean of a built form with each.
#include <stdint.h>
#include <string.h>

#include <memory>

#include "mesh/volumes/form.h"
#include "mesh/volumes/formboolean.h"

namespace {

struct FormsFuzzHead {
  uint16_t na, nb;
  uint8_t pick, spare[3];
  int32_t index, n, turns;
  float s1, s2, tx, ty;
};
static_assert(sizeof(FormsFuzzHead) == 36, "head layout");

size_t FormsFuzzRead(CForm* f, int want, const uint8_t* data, size_t size) {
  int n = want > FORM_MAX_POINTS ? FORM_MAX_POINTS : want;
  if ((size_t)n > size / 8) n = (int)(size / 8);
  memcpy(f->points, data, (size_t)n * 8);
  f->count = n;
  return (size_t)n * 8;
}

// A self-crossing outline splits at every partition line, so a boolean's cost
// grows with the square of its points: the harness joins outlines of up to
// 1,024 points (larger ones are the tests' and benchmark's).
constexpr int FORMS_FUZZ_BOOLEAN_POINTS = 1024;

void FormsFuzzBooleans(CForm* a, CForm* b) {
  if (a->count > FORMS_FUZZ_BOOLEAN_POINTS || b->count > FORMS_FUZZ_BOOLEAN_POINTS) return;
  for (int mode = 1; mode >= 0; --mode) {
    BOOLEAN_ADD = mode;
    Boolean(a, b);
    Boolean(b, a);
  }
  BOOLEAN_ADD = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FormsFuzzHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  data += sizeof h;
  size -= sizeof h;
  auto a = std::make_unique<CForm>();
  auto b = std::make_unique<CForm>();
  auto c = std::make_unique<CForm>();
  const size_t used = FormsFuzzRead(a.get(), h.na, data, size);
  FormsFuzzRead(b.get(), h.nb, data + used, size - used);
  a->open = h.pick & 1;
  b->open = (h.pick >> 1) & 1;
  b->translation = CVector2{{h.tx}, {h.ty}};

  FormsFuzzBooleans(a.get(), b.get());
  Add(a.get(), b.get());
  Add(&Result, &Result);
  if (Result.count <= FORMS_FUZZ_BOOLEAN_POINTS && a->count <= FORMS_FUZZ_BOOLEAN_POINTS) Boolean(&Result, a.get());

  switch ((h.pick >> 2) % 4) {
    case 0: c->circle(h.s1, h.n); break;
    case 1: c->spiral(h.n, h.turns, h.s2); break;
    case 2: c->quad(h.s1, h.s2); break;
    default: c->tri(h.s1); break;
  }
  FormsFuzzBooleans(c.get(), a.get());

  c->copy(a.get());
  c->subdivise(b.get());
  c->subdivise(c.get());
  c->reverse();
  c->del(h.index);
  c->optimize();
  FORM_SCALE(c.get(), h.s1, h.s2);
  FORM_ROTATE(c.get(), h.s2);
  c->optimize();
  FormsFuzzBooleans(c.get(), b.get());
  a->optimize();
  b->del(h.index);
  b->optimize();
  return 0;
}
