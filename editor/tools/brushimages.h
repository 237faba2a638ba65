// The library of grey brush images read from the "Brushes" data folder.
#pragma once

// One library entry; the pixels are loaded once and kept.
class brush {
 public:
  char path[1024] = {};
  unsigned char* rgba = nullptr;  // four bytes a pixel, null until loaded
  unsigned char* grey = nullptr;  // one byte a pixel, what the brush samples
  int width = 0, height = 0;

  // Loads the pixels when not yet loaded.
  void load();
};

enum { BRUSH_IMAGES = 256 };
extern brush Brushes[BRUSH_IMAGES];
extern int nBrushes;
extern int selectedBrushes;

// Fills the library from the data folder's "Brushes" folder and makes entry 0
// current.
void LoadBrushes();
// Makes entry `index` current and puts it into the thumbnail's texture slot.
void SelectBrush(int index);
// Weight of the current image at brush coordinates (a, b): 1 - grey / 255.
float BrushWeight(float a, float b);
