// The texture and material parameter dialogs: bump tessellation (tessbump),
// bump to object (dumpbump3d), procedural texture (procs), reflection
// (reflect), clouds (clouds), implicit surface (equation) and mapping scaling
// (scalingmapping); with the two object builders that live beside them (the
// bump height field and the clouds map and object).
#pragma once

#include "modelling/texture/utilities.h"  // Required for: genereclouds(), the clouds generator
#include "platform/kit/controls.h"

class CObject3D;
class QEL;

// Bump tessellation: levels (-1 once cancelled), displacement percent, borders
// switch; TessBumpDialog (bridges.h) is non-zero while the dialog is open.
extern int BumpIter, BumpScale, BumpBorders;
// Grid side of the bump height field (8, 16, 32, 64 or 128).
extern int size_rendering_object;
// Size of the texture the procedural dialog bakes, and its last script.
enum { PROCEDURAL_SCRIPT_SIZE = 8192 };
extern int gen3dsize;
extern char string_procedural[PROCEDURAL_SCRIPT_SIZE];
// The slot whose reflection the reflection dialog edits; WATER is 1 while it
// is open for the water reflection.
extern int setprops_texture_nt;
extern unsigned char WATER;
// Clouds: map size, band (values strictly between GC_Min and GC_Max pass),
// values drawn first, mirror and band switches; the map and its picture
// (GC_W x GC_H bytes, owned by the dialog, null when none).
extern int GC_W, GC_H, GC_Min, GC_Max, GC_Seed, GC_repeat, GC_frame;
extern unsigned char* GC_Raw;
extern unsigned char* GC_Img;

// Map sides the clouds accept (as the "CLOUDS" line does).
enum { CLOUDS_SIDE_MIN = 2, CLOUDS_SIDE_MAX = 4096 };

// A value through the band (lo, hi): 0 outside, rising to 255 at the middle
// and falling again.
unsigned char CloudBand(int value, int lo, int hi);
// A W x H map made as the dialog and the "CLOUDS" line make it: cleared, the
// table rewound and `seed` values drawn (none when negative), the generator
// run, then with repeat the top-left quarter mirrored into the three others.
// False, the map untouched, for sides outside CLOUDS_SIDE_MIN..MAX.
bool MakeCloudsMap(unsigned char* map, int W, int H, int seed, int repeat);
// The quads of the map's used cells into o (4 vertices and 2 faces a cell,
// heights minus the value / 32), bounding-centred, normals computed. False, o
// left empty, when the arrays cannot be had.
bool BuildCloudsObject(CObject3D* o, const unsigned char* map, int W, int H);

// The height field of a w x h bump map (one byte a pixel) on an n x n grid:
// each vertex the mean of 255 - pixel over its block, height 0 under `cut`
// or for an empty block, else -mean / 64; faces take texture `slot`. Null
// for n below 2 or above 128, a missing map or when memory runs out.
CObject3D* BumpHeightField(const unsigned char* heights, int w, int h, int n, int cut, int slot);
// The bump-to-object operation on texture slot `slot` of the scene: the
// height field of its bump map becomes the current world object with the
// information message. False with the nothing-to-do message when the slot has
// no bump map, the grid size is not one of the five or the table is full.
bool DumpBump3D(QEL* scene, int slot, int n, int cut);
// Multiplies the mapping of the edited table's objects (the selected ones in
// multiple selection) by f and logs "MAPPERFULLSCENESCALING"; nothing for f
// below 0.
void MapperFullSceneScaling(float f);

class AppTessBump {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *iter = nullptr, *scale = nullptr;
  kit::CheckBox* borders = nullptr;
  void awakeFromNib();
  void checkBorders();
  void doOk();
  void doForget();
};

class AppDumpBump3D {
 public:
  kit::DialogWindow* window = nullptr;
  kit::RadioButton *sz8 = nullptr, *sz16 = nullptr, *sz32 = nullptr, *sz64 = nullptr, *sz128 = nullptr;
  kit::Slider* slider = nullptr;
  kit::TextField* cut = nullptr;
  void awakeFromNib();
  void choose(int n);
  void change();
  void doOk();
  void doForget();
};

class AppProcedural {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextView* eq = nullptr;
  kit::RadioButton *size512 = nullptr, *size1024 = nullptr, *size2048 = nullptr, *size4096 = nullptr;
  void awakeFromNib();
  void choose(int size);
  void doOk();
  void doForget();
};

class AppReflect {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* value = nullptr;
  kit::Slider* slider = nullptr;
  void awakeFromNib();
  void set();
  void change();
  void doOk();
  void doForget();
};

class AppClouds {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *vW = nullptr, *vH = nullptr, *vMin = nullptr, *vMax = nullptr, *seed = nullptr;
  kit::CheckBox *repeat = nullptr, *frame = nullptr;
  kit::ImageView* image = nullptr;
  // What the map was generated with, for the log line of its object.
  int mapSeed = 0, mapRepeat = 0;
  void awakeFromNib();
  void doGen();
  void doApply();
  void check1();
  void check2();
  void seedy();
  void doOk();
  void doForget();
  void show();
};

// A made object finished as the creation commands finish theirs: the last
// world object, with no turn, kind 0, the current group, made current, the
// camera at 10. False, the object released, when the table is full.
bool FinishCreatedWorldObject(QEL* scene, CObject3D* o);

// The implicit surface f(x, y, z) = level of the formula (with the script
// declarations before it) sampled at the cell size, welded and made the new
// current world object; false with a message when the formula does not compile
// or the surface is empty.
bool BuildEquationSurface(QEL* scene, const char* formula, const char* declarations, float cell, float level);

class AppEquation {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField* eq = nullptr;
  kit::TextView* func = nullptr;
  kit::Slider *slider1 = nullptr, *slider2 = nullptr;
  kit::TextField *val1 = nullptr, *val2 = nullptr;
  void awakeFromNib();
  void change();
  void doOk();
  void doForget();
};

class AppScalingMapping {
 public:
  kit::DialogWindow* window = nullptr;
  kit::Slider* slider = nullptr;
  kit::TextField* value = nullptr;
  void awakeFromNib();
  void change();
  void doOk();
  void doForget();
};
