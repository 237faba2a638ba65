// Procedural volumes: the metaball generator with its balls and tubes, and the
// command that builds them from the selected objects.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

// One ball: centre, radius and sign (a negative ball carves).
struct CMetaBall {
  CVector centre;
  float radius;
  int negative;
};

// One tube between two centres.
struct CMetaTube {
  CVector a, b;
  float radius;
  int negative;
};

struct CMetaballs {
  CList<CMetaBall> balls;
  CList<CMetaTube> tubes;

  CMetaballs();
  ~CMetaballs();
  CMetaballs(const CMetaballs&) = delete;
  CMetaballs& operator=(const CMetaballs&) = delete;

  // Empties both lists.
  void Init();
};

// The editor's generator, made when the program loads.
extern CMetaballs METABALLS;

// Balls and tubes from the selected objects' oriented boxes. No surface builder
// exists in this build: the information window says "There is nothing to do
// with your selection." and the generator is left as it was.
void MegaFunction();
