// The texture table dialog (outlet texmod: the used texture slots listed with
// a preview, tint, opacity and glow, and every operation on a slot) and the
// slot operations it runs, callable without the window.
#pragma once

#include "platform/kit/controls.h"

// The texture slot the table's selection chose; -1 for none.
extern int TEXTURE_NT;
// Scope of the next texture assignment, set by the texture commands before
// they open the table to choose a texture: all faces, the faces turned
// downwards, the whole scene.
extern unsigned char TAG_ALL;
extern unsigned char TAG_GROUND;
extern unsigned char TAG_WHOLE_SCENE;

class AppTEXModifier {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TableView* table = nullptr;
  kit::ImageView* image = nullptr;
  kit::TextField* desc = nullptr;
  kit::Slider *sliderR = nullptr, *sliderG = nullptr, *sliderB = nullptr;
  kit::Slider* sliderOpacity = nullptr;
  kit::Slider* sliderOverGlow = nullptr;
  kit::Button* okset = nullptr;
  int togglebumpshow = 0;  // 1: the preview shows the bump map
  int tablerow = -1;       // last selected row, -1 for none

  void awakeFromNib();
  void reloadInfos();
  void selectnull();
  void tableViewSelectionDidChange();
  void imageTexture();

  void doOk();
  void doSetEnv();
  void doForget();
  void doApply();
  void doPNG();
  void doJP2(int rate);
  void doReloadTexture();
  void doReloadBump();
  void doShow();
  void doDumpTexture();
  void doDumpBump();
  void doFixTexture();
  void doBumpFromObject();
  void doBumpToObject();
  void doEditBump();
  void doGenerateTrees();
  void doCreateNew();
  void doErase();
  void doInsert();
  void doReplace();
  void doRename();

 private:
  void reloadTable();
  void setSliders(int slot);
  void reloadFile(unsigned char bump);
  // The text-entry dialog over this window in a mode; false when it is missing.
  bool openTextEntry(int mode);
};

// ---- Slot queries ----
// Row r is the r-th used texture slot, in ascending slot order.

int getNBTextureList();
// Slot number of row r, -1 when there is no such row.
int getTextureIndexAt(int r);
// Size and pixels of row r's texture (0 or null without such row).
int getTextureX(int r);
int getTextureY(int r);
unsigned char* getTexturePtr(int r);
// The same of row r's bump record.
int getBumpX(int r);
int getBumpY(int r);
unsigned char* getBumpPtr(int r);
// Whether row r's slot has a bump map.
bool isBump(int r);

// ---- Slot operations (slot n, 0 to 447; other numbers do nothing) ----

// The texture (RGBA with alpha) or bump map (grey) as the next free
// "dumptex0000.png" ... or "dumpbump0000.png" ... of the texture folder.
// Nothing for a slot not in use.
void DumpTexture(int n);
void DumpBump(int n);
// Texture and bump map brought to one size: the texture takes a square bump
// map's size, else the bump map takes the texture's. Nothing unless both are
// in use with different sizes.
void FitTextureBump(int n);
// The bump map made from the current object (not available: the message
// that there is nothing to do).
void CreateBumpFromObject(int n);
// Frees the slot; nothing when it is not in use.
void EraseTexture(int n);
// A blank 128 x 128 texture at n, slots n up to the first free one moved one
// up with the faces that use them. Nothing when n is not in use; a message
// when no slot above n is free.
void InsertTexture(int n);
// Stores the tint (red, green, blue 0 to 15), glow and opacity and rebuilds
// the renderer texture. Nothing for a slot not in use.
void SetTextureParams(int n, int red, int green, int blue, int glow, int opacity);
// A blank 1024 x 1024 texture in the first free slot, returned; -1, with the
// message that there is nothing to do, when every slot is in use.
int CreateNewTexture();
// Gives slot n to faces of the scene as TAG_ALL, TAG_GROUND, TAG_WHOLE_SCENE,
// the selection and the current object say, logging the line that replays
// it; environment writes the faces' environment texture number.
void ApplyTextureToScene(int n, bool environment);
