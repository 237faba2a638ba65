// A tree of ever smaller copies of one object (outlet fractal): a root copy at
// the base position, children scattered at random directions around each copy,
// to a fixed depth.
#pragma once

#include "foundation/vector.h"  // Required for: CVector
#include "platform/kit/controls.h"

class CObject3D;

// Tree levels, children per node, child size percentage, random values thrown
// away first; the spread option of the dialog (1: children twice as far).
extern int FRACTAL_DEPTH, FRACTAL_NUMBERS, FRACTAL_PERCENT, FRACTAL_SEED;
extern int orientationnementfractal;

enum { FRACTAL_MAX_BRANCHES = 128 };  // room of a node for children

struct node {
  float size;
  CVector position;
  CVector rotation;  // degrees about x, y, z
  node* children[FRACTAL_MAX_BRANCHES];
};

// The subtree rooted at level, null when level is FRACTAL_DEPTH or more. The
// children are placed at (1 + percent / 100) x size (genere_fractal2: 1 + 2 x
// percent / 100). At most FRACTAL_MAX_BRANCHES children a node, and no more
// nodes than the world table has room for.
node* genere_fractal(int level, CVector position, float size);
node* genere_fractal2(int level, CVector position, float size);
// One copy of the template per node, parent before children, scaled to the
// node's size; stops once the world table is full. Returns the copies made.
int ObjectsFractal(node* n, CObject3D* model);
// Deletes the subtree, children first.
void free_fractal(node* n);
// The whole operation with the spread flag; nothing when the depth is below 1,
// the template is missing or has radius 0. Returns the copies made.
int FRACTALIZED(int spread);

class AppFractal {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *depth = nullptr, *numbers = nullptr, *percent = nullptr, *seed = nullptr;
  kit::CheckBox* rayon = nullptr;
  void awakeFromNib();
  void check();
  void doOk();
  void doForget();
};
