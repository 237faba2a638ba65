// Texture scripts: a small text language that fills four grey layers with
// patterns, noise, rain streaks or a mask picture and composites them through
// colour gradients (with shadows and bevels) into an RGBA picture.
#pragma once

#include "image/imagedata.h"

// Word slots of a statement line: at most 16 words of at most 63 characters.
constexpr int TEXTURE_SCRIPT_WORDS = 16;
constexpr int TEXTURE_SCRIPT_WORD_BYTES = 64;
// Longest script text a run reads, and longest mask picture path.
constexpr int TEXTURE_SCRIPT_TEXT_BYTES = 10000;
constexpr int TEXTURE_SCRIPT_PATH_BYTES = 512;

// Work a run may take, in pixels visited (a blurred pixel counts four, a
// random draw two); a statement that would pass it ends the run. 0: no limit.
extern long long TextureScriptWorkLimit;

class CTextureGeneration {
 public:
  unsigned char* pixels = nullptr;  // width x height RGBA, rows from the top
  int width = 0;
  int height = 0;
  IMAGE_DATAS mask = {};
  char maskName[TEXTURE_SCRIPT_PATH_BYTES + 1] = {};

  CTextureGeneration() = default;
  CTextureGeneration(const CTextureGeneration&) = delete;
  CTextureGeneration& operator=(const CTextureGeneration&) = delete;
  ~CTextureGeneration() { Free(); }

  // Reads the script file and its mask picture and runs the script; returns
  // the script text (malloc, the caller frees it), null when the file cannot
  // be opened.
  char* loadScript(const char* path);
  // Runs the statements of text (its first 10,000 bytes). Layers 1 to 4 may be
  // caller-owned planes of planeWidth x planeHeight bytes: FORMAT uses one only
  // at that size and allocates the others. The planes a run allocates are
  // released when it ends.
  void readScript(const char* text, unsigned char* layer1 = nullptr, unsigned char* layer2 = nullptr,
                  unsigned char* layer3 = nullptr, unsigned char* layer4 = nullptr, int planeWidth = 0,
                  int planeHeight = 0);
  // The 3 x 3 blur (1 2 1 / 2 3 2 / 1 2 1 over 15) in place, wrapping at all
  // four edges. Nothing for a null plane, a side below 1 or no scratch memory.
  static void smooth(unsigned char* plane, int w, int h);
  const char* getMaskName() const { return maskName; }
  IMAGE_DATAS* getMask() { return &mask; }
  // The output pixels, handed to the caller (who frees them); the generator
  // keeps none.
  unsigned char* TakePixels();
  // Releases the output and the mask picture.
  void Free();
};

// Splits text (its first 511 characters) at single spaces into the 16 slots of
// 64 bytes, each word cut to 63 characters; returns the number of words.
int str_parse_space(const char* text, char (*words)[TEXTURE_SCRIPT_WORD_BYTES]);
// Reads "%d,%d" (and "%d,%d,%d") from inside the text's outermost
// parentheses; returns how many values were read, the rest left alone.
int str_parse_couplet(const char* text, int* a, int* b);
int str_parse_triplet(const char* text, int* a, int* b, int* c);

// Runs the script file into the record: the output pixels (the record takes
// them), width and height, alpha and grey flags 0. A file that cannot be
// opened, or a script that made nothing, leaves the record without pixels and
// of size 0 x 0. The mode is not used.
void ReadTextureScript(const char* path, IMAGE_DATAS* image, int mode);
// The same as a loader of pixels: null, and 0 x 0, for no picture. Render's
// READ_TXT runs it once the editor installs it.
unsigned char* LoadTextureScriptPixels(const char* path, int* width, int* height);
