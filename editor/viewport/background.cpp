// The background picture of the 3D view: its file read into texture slot 900
// with a single mip level, and the quad that shows it.
#include "editor/viewport/background.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strcmp()

#include "editor/state/extra_files.h"    // Required for: BACKsx, BACKsy
#include "editor/state/extra_vguides.h"  // Required for: NameOfBackGroundImagePrev, BACKGROUND, SETBACKGROUND, init_back
#include "foundation/debuglog.h"         // Required for: Logg()
#include "foundation/text.h"             // Required for: fexist()
#include "platform/duzod/startup.h"      // Required for: NameOfBackGroundImage
#include "render/api.h"
#include "render/imagefiles.h"  // Required for: READ_IMAGE()

namespace {

// Larger sides than this come only from damaged headers.
const int kMaxSide = 16384;

void CopyName(char* to, const char* from) { snprintf(to, BACKGROUND_NAME_SIZE, "%s", from); }

// What the readers give for a file they refuse: a 16 x 16 transparent black
// picture in place of none.
bool Placeholder(const IMAGE_DATAS& im) {
  if (im.width != 16 || im.height != 16) return false;
  for (int i = 0; i < 16 * 16 * 4; ++i)
    if (im.data[i]) return false;
  return true;
}

// Reads the wanted picture into slot 900; false, the slot untouched and one
// log line naming the file, when the reader gives no usable picture.
bool LoadPicture(bool freeFirst) {
  IMAGE_DATAS im = {};
  READ_IMAGE(NameOfBackGroundImage, &im, 0);
  if (!im.data || im.width <= 0 || im.height <= 0 || im.width > kMaxSide || im.height > kMaxSide ||
      Placeholder(im)) {
    free(im.data);
    char line[BACKGROUND_NAME_SIZE + 64];
    snprintf(line, sizeof line, "background refused: %s gives no picture", NameOfBackGroundImage);
    Logg("view", line);
    return false;
  }
  init_back = 1;
  BACKGROUND = 1;
  if (freeFirst) Render.FreeTexture(BACKGROUND_SLOT);
  Render.CreateTexture(BACKGROUND_SLOT, im.width, im.height, (char*)im.data, im.width, im.height, 0);
  free(im.data);
  BACKsx = Render.width;
  BACKsy = Render.height;
  return true;
}

// The old name is put back when the new one is refused.
bool LoadWanted(bool freeFirst) {
  if (fexist(NameOfBackGroundImage) && LoadPicture(freeFirst)) {
    CopyName(NameOfBackGroundImagePrev, NameOfBackGroundImage);
    return true;
  }
  CopyName(NameOfBackGroundImage, NameOfBackGroundImagePrev);
  return false;
}

}  // namespace

void InitBack() {
  Render.SetParams(7, 16);  // the picture gets no mip-map levels
  if (strcmp(NameOfBackGroundImagePrev, NameOfBackGroundImage) != 0 && LoadWanted(false)) {
    Render.SetParams(7, 15);
    return;
  }
  if ((BACKsx != Render.width || BACKsy != Render.height) && !init_back && fexist(NameOfBackGroundImage) &&
      !LoadPicture(false)) {
    // Tried again only at the next change of size.
    BACKsx = Render.width;
    BACKsy = Render.height;
  }
  Render.SetParams(7, 15);
}

void LoadBack() {
  Render.SetParams(7, 16);
  LoadWanted(true);
  Render.SetParams(7, 15);
}

void FreeBack() {
  if (BACKGROUND) Render.FreeTexture(BACKGROUND_SLOT);
}

void DrawBack() {
  if (!BACKGROUND) return;
  const int slot = SETBACKGROUND < 0 ? BACKGROUND_SLOT : SETBACKGROUND;
  if (SETBACKGROUND < 0) InitBack();
  // No picture was ever loaded (the start picture is missing or does not
  // decode): the view keeps its clear colour rather than an empty slot's white.
  if (SETBACKGROUND < 0 && !Render.IsActiveTexture(BACKGROUND_SLOT)) return;
  Render.SetParams(1, 0);
  Render.SetParams(4, 5);
  Render.SetParams(6, 0);
  Render.SetParams(5, 0);
  Render.SetTexture(slot);
  Render.Quad(0, 0, (float)Render.width, (float)Render.height, 0, 0, 1, 1, 1, 1, 1);
  Render.SetParams(1, 1);
}
