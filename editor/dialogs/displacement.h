// Dialogs that move, scale, resize, cut, flatten or round geometry: the whole
// scene displaced (displace) or scaled (scalingxyz), the selected object
// resized in x and z (dim), cut 3 x 3 (cut), the flatten amount (flatten) and
// the round tessellation's amount (tessround).
#pragma once

#include "foundation/vector.h"
#include "platform/kit/controls.h"

class CObject3D;
class QEL;

// 1 keeps the lights in place when the scene is displaced; 1 moves only them.
extern int nolightsd, nolightsdaa;
// 1 keeps the three scaling sliders equal.
extern int LINK_XYZ;
// The scaling options: added objects only moved, and the second one.
extern int tag_preserveA, tag_preserveB;
// The bounds of the object to cut, taken when the cutting dialog opens.
extern CVector mini_cut, maxi_cut;
// The round tessellation's acceptance (1 on OK) and raw amount.
extern int pv_var, pv_var_scale;

class AppDisplace {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *sx = nullptr, *sy = nullptr, *sz = nullptr;
  kit::CheckBox *except = nullptr, *only = nullptr;
  void awakeFromNib();
  void chExcept();
  void chOnly();
  void doOk();
  void doForget();
};

// Gives the whole-scene scaling the tree generator's calls, so that it makes
// the vegetation again at its new size (once; later calls keep them).
void InstallVegetalGenerator();

class AppScalingXYZ {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider *sliderX = nullptr, *sliderY = nullptr, *sliderZ = nullptr;
  kit::TextField *valueX = nullptr, *valueY = nullptr, *valueZ = nullptr;
  kit::CheckBox *xyz = nullptr, *option1 = nullptr, *option2 = nullptr;
  void awakeFromNib();
  void change();
  void checkXYZ();
  void checkOption1();
  void checkOption2();
  void doOk();
  void doForget();
};

class AppDim {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *textX = nullptr, *textZ = nullptr;
  void awakeFromNib();
  void run();
  void doOk();
  void doForget();
};

class AppCut {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *bordx = nullptr, *bordz = nullptr, *dimx = nullptr, *dimz = nullptr;
  void awakeFromNib();
  void set();
  void doOk();
  void doForget();
};

class AppFlatten {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* value = nullptr;
  kit::Slider* slider = nullptr;
  void awakeFromNib();
  void change();
  void doOk();
  void doForget();
};

class AppTessRound {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* value = nullptr;
  kit::Slider* slider = nullptr;
  void awakeFromNib();
  void change();
  void doLoad();
  void doOk();
  void doForget();
};

// Moves the scene by d: with lightsOnly only the lights; otherwise every world
// and added object, the set placements of the added objects and, unless
// keepLights, the lights. Logs "SCENEDISPLACE %.3f %.3f %.3f TAG %d %d".
void DisplaceScene(QEL* scene, const CVector& d, int lightsOnly, int keepLights);
// Resizes o's mesh in x and z to the given sizes about its centre, then
// centres it on its origin in x and z (y untouched); an axis on which the
// mesh has no extent, or whose new size is not a number, is left as it is.
// The object is marked changed; false, nothing changed, without vertices.
bool ResizeObject(CObject3D* o, float sizeX, float sizeZ);
// The x, y, z bounds of o's local vertex positions (from 100000 and -100000);
// false without vertices.
bool LocalBounds(const CObject3D* o, CVector* lo, CVector* hi);
