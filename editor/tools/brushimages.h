// The library of grey brush images read from the "Brushes" data folder.
#pragma once

// One library entry; the pixels are loaded once and kept.
class brush {
 public:
  char path[1024] = {};
  unsigned char* rgba = nullptr;  // four bytes a pixel, null until loaded
  unsigned char* grey = nullptr;  // one byte a pixel, what the brush samples
  int width = 0, height = 0;

  // Loads the pixels when not yet loaded; a file that does not decode as a
  // picture leaves them null.
  void load();
};

enum { BRUSH_IMAGES = 256, BRUSH_THUMBNAIL_SLOT = 1028, BRUSH_THUMBNAIL_SIDE = 256 };
extern brush Brushes[BRUSH_IMAGES];
extern int nBrushes;
extern int selectedBrushes;

// Fills the library from the data folder's "Brushes" folder (listed by absolute
// path, names in strcmp order, at most BRUSH_IMAGES of them) and makes entry 0
// current. The folder is read once; later calls do nothing until FreeBrushes.
void LoadBrushes();
// Makes entry `index` (wrapped into the library) current and puts it into the
// thumbnail's texture slot. An entry that does not decode is left out of the
// library with one log line, and the one taking its place is tried. With an
// empty library the thumbnail is black.
void SelectBrush(int index);
// Weight of the current image at brush coordinates (a, b): 1 - grey / 255; 1
// everywhere with an empty library.
float BrushWeight(float a, float b);
// Frees every entry's pixels and the thumbnail and empties the library, so that
// the next LoadBrushes reads the folder again.
void FreeBrushes();
