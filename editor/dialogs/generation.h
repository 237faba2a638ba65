// The generation dialogs: the primitive generator's parameters (outlet
// generated), the landscape inputs (land), the grass impostors (imp) and the
// metaball surface made a world object (meta).
#pragma once

class QEL;

#include "platform/kit/controls.h"

// Landscape: texture slots of ground, grass and rocks (-1 each when GENTEX
// asks for generated textures).
extern int NT_GROUND, NT_GRASS, NT_ROCKS;
extern int GENTEX;
// Grass impostors: the blades' texture slot and the under option (0: the
// blades are not planted under the faces). The other values are the
// impostor globals of impostors.h.
extern int CG_ntex;
extern int CG_Under;

class AppGenerated {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *num = nullptr, *dx = nullptr, *dy = nullptr, *dz = nullptr, *p = nullptr, *dq = nullptr;
  kit::RadioButton *st1 = nullptr, *st2 = nullptr;
  kit::RadioButton *ap1 = nullptr, *ap2 = nullptr, *ap3 = nullptr;
  kit::CheckBox* ask = nullptr;
  void awakeFromNib();
  void doDefault();
  void style(int s);
  void application(int a);
  void asking();
  void doOk();
  void doForget();
};

class AppLand {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *ground = nullptr, *grass = nullptr, *rocks = nullptr;
  kit::CheckBox* tex = nullptr;
  void awakeFromNib();
  void checkTex();
  void doLoad();
  void doOk();
  void doForget();
};

class AppMeshImp {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *ntex = nullptr, *pc = nullptr, *pc2 = nullptr, *dens = nullptr, *split = nullptr,
                 *force = nullptr;
  kit::CheckBox *chX = nullptr, *chZ = nullptr, *chUnder = nullptr;
  void awakeFromNib();
  void checkX();
  void checkZ();
  void checkUnder();
  void doOk();
  void doForget();
};

// The metaball preview made a plain world object: every marker object (Status
// 666 and above) deleted, the preview's surface welded and added as the new
// current world object; false, with a message, when there is no surface.
bool MetaballsToWorldObject(QEL* scene);

class AppMeta {
 public:
  kit::DialogWindow* window = nullptr;
  void awakeFromNib() {}
  void doOk();
  void doForget();
};
