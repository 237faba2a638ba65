// The motion pose dialogs: small random transforms for the random-motion and
// wind pose generators (gen), and the walk cycle of a bone tree (walk).
#pragma once

#include <vector>

#include "foundation/matrix.h"
#include "platform/kit/controls.h"

class QEL;

// 0 random motion, 1 wind, 2 the second wind form; set by the opening command.
extern int REGARDSTOWINDMORPH;
// The elbows' and knees' node numbers in the bone tree (-1: none).
extern int Tree_elbow_L, Tree_elbow_R, Tree_knee_L, Tree_knee_R;
// 1 when the bone tree is a quadruped.
extern int quadriped;

// The most pose matrices a set holds besides the identity at 0.
enum { POSE_COUNT_MAX = 4096 };

class AppGen {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *count = nullptr, *alter = nullptr;
  void awakeFromNib();
  void doOk();
  void doForget();
};

class AppWalk {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *sh_L = nullptr, *sh_R = nullptr, *hip_L = nullptr, *hip_R = nullptr;
  kit::TextField *NB = nullptr, *step = nullptr, *angle = nullptr, *sexy = nullptr;
  void awakeFromNib();
  void set();
  void doOk();
  void doForget();
};

// count + 1 matrices for the generator of mode (0 random motion, 1 and 2
// wind), drawn from the reproducible random table: matrix 0 the identity,
// then count rotations of whole degrees within +-a/2 (wind, a = alter, at
// least 2) or translations (sin t1 s, 0, cos t3 sin t2 s) with s = alter / 100
// (random motion). A negative count is 0, one above POSE_COUNT_MAX is
// POSE_COUNT_MAX.
std::vector<CMatrix> PoseMatrices(int mode, int count, int alter);
// The walk's cycles for the typed number: 3 or more as typed, else 2.
int WalkCycles(int nb);

// The pose matrices given to the generator of mode: wind (1, 2) over the
// selected added object, or every flagged one in multiple selection; random
// motion (0) over the selected or flagged objects of the table in use. The
// number of objects posed.
int ApplyPoseMatrices(QEL* scene, int mode, std::vector<CMatrix>& m);
// Told when the walk dialog takes its node numbers, so that they are kept with
// the tree's names; the menus install it.
extern void (*WalkNodesStoredHook)();

// Registers this file's controllers (called with the displacement dialogs').
void RegisterPoseDialogs();
