// Procedural texture programs: a script giving colour, alpha and height for a point.
#pragma once

#include "foundation/vector.h"  // Required for: CVector, CVector2
#include "script/program.h"     // Required for: Program

// One compiled texture script. The images it samples and its alpha variable
// are shared by every instance (textureraw, bumpraw, alphavar): one program is
// evaluated at a time, on the main thread.
class Procedural {
 public:
  Program program;
  int iu = -1, iv = -1, ix = -1, iy = -1, iz = -1, icol = -1, ialpha = -1, iheight = -1;

  // Compiles the script (which defines int Color() and int Bump()). False, with
  // nothing kept, when it does not compile. Debug collection stays on after a
  // success.
  bool Init(const char* script);
  // Runs the program once at p, uv: (alpha << 24) + col, wrapping.
  int Eval(const CVector& p, const CVector2& uv);
  // The low byte of height after the last Eval.
  int Bump() const;
  void SetTexture(char* pixels, int width, int height);
  void SetBump(char* pixels, int width, int height);
  // Releases the program and detaches the images and alpha for every instance.
  void Free();

 private:
  bool ready_ = false;
};
