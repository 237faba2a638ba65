// One picture shown over the whole screen: resampled to the screen size, cut
// into 256 x 256 portions that become textures, and drawn as screen quads.
#pragma once

#include <vector>

class C3DAPIBASE;

// Set to 1 by the first PRESENT_Begin.
extern int INIT_GP;

// One picture being shown.
struct PRESENT {
  std::vector<unsigned char> buffer;  // three bytes a pixel at the screen size
  int width = 0, height = 0;          // the screen size the buffer was made for
  float derived = 0;                  // 1.9 for kind 2, else 0
  float value = 0;
  unsigned char mode = 0, kind = 0, reserved = 0;
  int uploaded = 0;  // 1 once the portions are textures
};

class GESTION_PRESENTATION {
 public:
  void SetAPI(C3DAPIBASE* api) { render = api; }
  void SetTextureBase(int first) { base = first; }

  // Stores the settings and loads the picture at the screen size.
  void PRESENT_Begin(PRESENT* p, int kind, float value, const char* path, int mode);
  // The buffer at the screen size; the picture stretched into it by nearest
  // pixel for modes 0 and 2, black otherwise and when it cannot be read.
  void PRESENT_Charger(PRESENT* p, const char* path);
  // Portion (i, j) of the buffer as a 256 x 256 texture in its slot.
  void PRESENT_Portion256x256(int i, int j, const unsigned char* buffer, int width, int height);
  // Creates the portions on the first call, then draws them; returns 0.
  int PRESENT_Do(PRESENT* p);
  // Frees the portions' textures and the buffer.
  void PRESENT_End(PRESENT* p);

  // Texture slot of portion (i, j); -1 when it lies outside the texture table
  // or past the sixteenth column (it is then neither created nor drawn).
  int PortionSlot(int i, int j) const;

 private:
  C3DAPIBASE* render = nullptr;
  int base = 0;
};
