// Flat 2D outlines: builders, edits, clean-up, scaling, rotation and joining.
#include "mesh/volumes/form.h"

#include <math.h>  // Required for: cosf(), sinf()

#include <vector>

CForm Result;

namespace {

// The count of a form clamped to its array, so that a bad count reads nothing outside it.
int FormUsed(const CForm* f) {
  if (f->count <= 0) return 0;
  return f->count > FORM_MAX_POINTS ? FORM_MAX_POINTS : f->count;
}

void FormOnes(CForm* f) {
  for (int i = 0; i < f->count; ++i) f->lengths[i] = 1.0f;
}

int FormClampN(int n) {
  if (n <= 0) return 0;
  return n > FORM_MAX_POINTS ? FORM_MAX_POINTS : n;
}

}  // namespace

void CForm::circle(float r, int n) {
  const int m = FormClampN(n);
  for (int i = 0; i < m; ++i) {
    const float a = (float)i * 6.2831855f / (float)n;
    points[i] = CVector2{{r * cosf(a)}, {r * sinf(a)}};
  }
  count = m;
  open = 0;
  FormOnes(this);
}

void CForm::quad(float w, float h) {
  points[0] = CVector2{{-w}, {-h}};
  points[1] = CVector2{{w}, {-h}};
  points[2] = CVector2{{w}, {h}};
  points[3] = CVector2{{-w}, {h}};
  count = 4;
  open = 0;
  FormOnes(this);
}

void CForm::tri(float s) {
  points[0] = CVector2{{0}, {-0.5f * s}};
  points[1] = CVector2{{0.5f * s}, {0.3660254f * s}};
  points[2] = CVector2{{-0.5f * s}, {0.3660254f * s}};
  count = 3;
  open = 0;
  FormOnes(this);
}

void CForm::spiral(int n, int turns, float size) {
  const int m = FormClampN(n);
  const float step = 2.0f * (float)turns * 3.1415927f;
  for (int i = 0; i < m; ++i) {
    const float a = (float)i * step / (float)n;
    const float r = (float)(i + 1) * size / (float)n;
    points[i] = CVector2{{r * cosf(a)}, {r * sinf(a)}};
  }
  count = m;
  open = 1;
  FormOnes(this);
}

void CForm::copy(CForm* src) {
  if (!src) return;
  const int m = FormUsed(src);
  if (src != this)
    for (int i = 0; i < m; ++i) points[i] = src->points[i];
  count = m;
  FormOnes(this);
}

void CForm::subdivise(CForm* src) {
  if (!src) return;
  const int n = FormUsed(src);
  std::vector<CVector2> from(src->points, src->points + n);  // src may be this form
  const int srcOpen = src->open;
  const float third = 0.33333334f;
  int c = 0;
  auto put = [&](const CVector2& p) {
    if (c < FORM_MAX_POINTS) points[c++] = p;
  };
  if (srcOpen == 1) {
    for (int j = 0; j + 1 < n && c < FORM_MAX_POINTS; ++j) {
      const CVector2 P = from[j], Q = from[j + 1];
      put((P * 2.0f + Q) * third);
      put((Q * 2.0f + P) * third);
    }
  } else {
    for (int i = 0; i < n && c < FORM_MAX_POINTS; ++i) {
      const CVector2 P = from[i], Q = from[(i + 1) % n];
      put((P * 2.0f + Q) * third);
      put((Q * 2.0f + P) * third);
    }
  }
  count = c;
  open = srcOpen;
  FormOnes(this);
}

void CForm::reverse() {
  const int n = FormUsed(this);
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const CVector2 t = points[i];
    points[i] = points[j];
    points[j] = t;
  }
  count = n;
  FormOnes(this);
}

void CForm::del(int i) {
  const int n = FormUsed(this);
  if (n < 2 || i < 0 || i >= n) return;
  for (int k = i; k + 1 < n; ++k) points[k] = points[k + 1];
  count = n - 1;
}

void CForm::optimize() {
  int n = FormUsed(this);
  if (n < 2) return;
  const float s = SMALLF3;
  // Points are taken in order and each kept one is written down at once: the
  // kept run points[0, k) is followed by the points still to look at,
  // points[r, n), so a removal costs no shifting.
  int k = 0, r = 0;
  while (r < n && k + (n - r) >= 2) {
    const CVector2 prev = k > 0 ? points[k - 1] : points[n - 1], cur = points[r];
    const CVector2 next = r + 1 < n ? points[r + 1] : points[0];
    CVector2 d1 = cur - prev, d2 = next - cur;
    bool remove = d2.Norme() < s;
    if (!remove) {
      d1.Normalise();
      d2.Normalise();
      remove = f_abs(d1.x * d2.x + d1.y * d2.y) > 1.0f - s;
    }
    if (remove) {
      ++r;
    } else {
      points[k++] = points[r++];
    }
  }
  while (r < n) points[k++] = points[r++];
  count = k;
}

void FORM_SCALE(CForm* f, float sx, float sy) {
  if (!f) return;
  const int n = FormUsed(f);
  for (int i = 0; i < n; ++i) {
    f->points[i].x *= sx;
    f->points[i].y *= sy;
  }
}

void FORM_ROTATE(CForm* f, float degrees) {
  if (!f) return;
  const float a = degrees * 0.017453294f;
  const float c = cosf(a), s = sinf(a);
  const int n = FormUsed(f);
  for (int i = 0; i < n; ++i) {
    const float x = f->points[i].x, y = f->points[i].y;
    f->points[i].x = x * c + y * s;
    f->points[i].y = y * c - x * s;
  }
}

void Add(CForm* a, CForm* b) {
  // a or b may be Result itself: gather first.
  std::vector<CVector2> all;
  if (a) all.insert(all.end(), a->points, a->points + FormUsed(a));
  if (b) all.insert(all.end(), b->points, b->points + FormUsed(b));
  const int m = (int)all.size() > FORM_MAX_POINTS ? FORM_MAX_POINTS : (int)all.size();
  for (int i = 0; i < m; ++i) Result.points[i] = all[i];
  Result.count = m;
  Result.optimize();
  Result.translation = CVector2{{0}, {0}};
  FormOnes(&Result);
}
