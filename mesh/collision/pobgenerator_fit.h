// The box fit that every oriented box builder shares: the corners of the chosen
// faces, their principal axes and the box they span along them.
#pragma once

#include "foundation/vector.h"

class CObject3D;
struct CPOB;

namespace pobfit {

enum class Select { Tag, OtherTexture };      // faces whose tag equals the key, or whose texture differs
enum class Form { Symmetric, FromMean, AroundMean };
enum class Reference { Mean, Bounds };        // split point: mean of the corners or centre of their bounds

struct Options {
  Select select = Select::Tag;
  Form form = Form::Symmetric;
  Reference reference = Reference::Mean;
  bool world = false;      // corners at Calc instead of Stok
  bool upward = false;     // scatter weighted by 0.5 normal y + 0.5 per face
  float bound = 10000.0f;  // start of the running extremes
};

// Marks the corners of the chosen faces in the vertex tags (all others 0),
// stores the box in node (a leaf) and returns the reference point; *faces gets
// the number of chosen faces. No face gives a box at the origin with the world
// axes and zero extents; a scatter that is not finite keeps the world axes.
CVector Fit(CObject3D* obj, int key, CPOB* node, const Options& options, int* faces);

// The largest depth a tree is built to.
constexpr int kMostDepth = 20;
inline int Depth(int depth) { return depth > kMostDepth ? kMostDepth : depth; }

}  // namespace pobfit
