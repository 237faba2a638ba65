// The editor settings dialog (outlet settings): folders, wallpaper, icon
// family, picture and light-map sizes, the ERL numbers, switches of the editor
// and of the scene. Check boxes and radio buttons act at once; the fields,
// the slider and the vegetation rebuild wait for OK.
#pragma once

#include "platform/kit/controls.h"
#include "scene/lighting/calculate.h"  // Required for: THREADSCALC (the multithreading check box)

class QEL;

// The vegetation kind flag of the scene when the dialog was prepared.
extern int tagvegdefmeta;
// The ERL volume export's resolution; the reader's division (read as a
// hundredth) lives with the ERL files.
extern int RESOLUTION_ERL;
extern int DIVISION_ERL;

class AppSettings {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *textures = nullptr, *objects = nullptr, *background = nullptr, *lsize = nullptr;
  kit::TextField *trix = nullptr, *triy = nullptr, *rez = nullptr, *div = nullptr;
  kit::Slider* skin = nullptr;
  kit::RadioButton *meta = nullptr, *rigid = nullptr, *fullshdmap = nullptr, *onlyleaves = nullptr;
  kit::RadioButton *lightmapshadows = nullptr, *bspshadows = nullptr;
  kit::CheckBox *retina = nullptr, *ghost = nullptr, *multithread = nullptr, *displacement = nullptr;
  void awakeFromNib();
  void change();
  void set();
  void doImage();
  void checkMeta();
  void checkRigid();
  void checkFullShdMap();
  void checkOnlyLeaves();
  void checkLightmapShadows();
  void checkBspSHadows();
  void checkRetina();
  void checkGhost();
  void checkMultithread();
  void checkDisplacement();
  void doOk();
  void doForget();
};

// Every vegetation entry of the scene made again from its stored definition,
// as rigid or meta trees after the scene's kind flag, keeping its position and
// drawing flag; an entry equal to an earlier one becomes its clone. Entries
// without a stored definition stay as they are.
void RebuildVegetation(QEL* scene);
