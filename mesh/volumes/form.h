// Flat 2D outlines (forms): the record, its primitive builders and edits, the
// clean-up of repeated and collinear points, scaling, rotation and joining.
#pragma once

#include <stdint.h>  // Required for: int32_t

#include "foundation/vector.h"  // Required for: CVector2

enum { FORM_MAX_POINTS = 4096 };

class CForm {
 public:
  CVector2 points[FORM_MAX_POINTS];
  int32_t count = 0;
  int32_t open = 0;  // 1: open polyline, 0: closed outline
  CVector2 translation = {{0}, {0}};
  int32_t tag = 0;
  float lengths[FORM_MAX_POINTS];  // normal length drawn on the segment starting at each point

  CForm() = default;
  ~CForm() { count = 0; }

  // Writers keep at most FORM_MAX_POINTS points; a count n <= 0 gives an empty form.
  void circle(float r, int n);
  void quad(float w, float h);
  void tri(float s);
  void spiral(int n, int turns, float size);
  // Copies src's points and count; open, translation and tag stay as they were.
  void copy(CForm* src);
  // Corner cutting of src into this form (src may be this form).
  void subdivise(CForm* src);
  void reverse();
  void del(int i);
  // Removes repeated and collinear points, treating the form as closed.
  void optimize();

  CVector2* getArray() { return points; }
  float* getArrayLength() { return lengths; }
  int getNb() const { return count; }
};

// Receives the output of Add and of the form booleans.
extern CForm Result;

void FORM_SCALE(CForm* f, float sx, float sy);
// Turns every point clockwise by degrees.
void FORM_ROTATE(CForm* f, float degrees);
// Result = a's points then b's (the first FORM_MAX_POINTS), optimised, at
// translation (0, 0). Translations and open flags of a and b are ignored.
void Add(CForm* a, CForm* b);
