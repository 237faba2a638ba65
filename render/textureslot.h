// The scene's texture slot record and the loaders that fill slots from image
// files, memory and generated pixels, keep their PNG copies (now or on background
// workers) and create their renderer textures in the same slot numbers.
#pragma once

#include <atomic>  // Required for: std::atomic<int> busy flags

struct IMAGE_DATAS;
class C3DAPIBASE;

// One texture slot (four bytes a pixel, red, green, blue, alpha) or bump slot
// (one height byte a pixel).
struct TextureSlot {
  unsigned char Present;
  unsigned char HasAlpha;
  unsigned char* Pixels;
  unsigned char* Reduced;  // 512 x 512 copy while the slot is reduced
  int Width;
  int Height;
  unsigned char Opacity;  // percent
  unsigned char GlowMode;
  unsigned short GlowColour;
  unsigned char* Packed;  // PNG stream (textures) or type-2 block payload (bump maps)
  unsigned char* PackedJ2K;
  int PackedSize;
  int PackedJ2KSize;
  int TextureKind;
  int StoredFormat;
  unsigned char IsTextureZero;
  unsigned char* Glow;
  unsigned char* NormalMap;  // bump slots: RGBA normal map left by a decoding worker
  short Status;              // bit 0 reduced, bit 1 no script reads, bit 2 no script writes
  unsigned char FullOnRenderer;
  unsigned int AverageColour;
};

enum { SLOT_COUNT = 448, SLOT_GLOW_OFFSET = 2048, SLOT_COMPRESS_WORKERS = 17 };

// What the loaders reach of the scene they fill: its two slot tables (448
// records each), the per-slot compression busy flags, the glow switch, the
// renderer (may be null: no renderer calls) and the scene's own operations.
// The scene installs one record; with none installed every loader does nothing
// and reports failure.
struct SceneSlotTables {
  TextureSlot* Textures;
  TextureSlot* BumpMaps;
  std::atomic<int>* Compressing;
  const int* GlowTextures;
  C3DAPIBASE* const* Renderer;
  void* Owner;
  // Lowest free texture slot, -1 when every slot is in use.
  int (*FreeSlot)(void* owner);
  void (*CreateBumpMap)(void* owner, int slot, char* heights, int width, int height);
  // The overglowed copy of an image (malloc), null for glow mode 0.
  unsigned char* (*Overglow)(const IMAGE_DATAS* image, unsigned short colour, int mode);
};
// The installed record; null for none.
extern const SceneSlotTables* SceneSlots;

extern int MULTITHREADCOMPRESSTEXTURE;  // PNG copies on background workers when set
extern int RCH, GCH, BCH;               // colour of the next checkerboard
extern int texture_zero_init;           // 1 once slot 0 was blanked

// File loaders: 1 when the file was read and the slot filled; 0, with the slot as
// it was, when there is no scene, the slot is outside 0..447, the reader gives no
// picture (a PNG or DDS file it refuses included) or the picture cannot be
// resampled (a log line says which).
int LoadTexture(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureJP2(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureBMP(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureTIF(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureDDS(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureJPG(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureLBM(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTexturePCX(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureGIF(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
int LoadTextureTGA(int slot, const char* path, int opacity, int glowMode, int g0, int g1, int g2);
// The log line of the last file loader that returned 0 for a file, "" after one
// that filled its slot or refused its arguments.
const char* TextureLoadFailure();

// An RGBA image the caller keeps, copied into the slot at its own size.
int LoadTextureIM(int slot, const IMAGE_DATAS* image, int opacity, int glowMode, int g0, int g1, int g2);
// A copy of raw RGBA pixels with alpha, resampled like a file.
int LoadTexturePTR(int slot, const char* rgba, int width, int height, int opacity, int glowMode, int g0, int g1,
                   int g2);
// A 256 x 256 checkerboard in the current colour (RCH, GCH, BCH); the name is not used.
int LoadCheckBoardTexture(int slot, const char* name, int opacity, int glowMode, int g0, int g1, int g2);
// An opaque white size x size image, marked blank.
int InitTextureZero(int slot, int size);
// New PNG copy and renderer texture after painting, and the bump map rebuilt.
void UpdateTextureAfterPaintingOrPaste(int slot);
// Loads the file into the lowest free slot by its extension ("BLENDER": a
// checkerboard) and returns the slot; -1 when every slot is in use or the load failed.
int AddTexture(const char* path, int opacity, int glowMode, int g0, int g1, int g2);
// Renderer texture (and glow copy) from the slot's pixels with new settings.
void GetTextureRaw(int slot, int opacity, int glowMode, int g0, int g1, int g2, int alpha);
// Pixels decoded again from the PNG (else JPEG 2000) copy, then the renderer texture;
// 0 when the slot has neither copy nor pixels.
int GetTexture(int slot, int opacity, int glowMode, int g0, int g1, int g2, bool forceAlpha);
int GetTexture(int slot, int opacity, int glowMode, int g0, int g1, int g2);
int GetTextureAlpha(int slot, int opacity, int glowMode, int g0, int g1, int g2);
// The slot's PNG copy of an image, now or on a background worker.
void CompressTextureRAW(int slot, const IMAGE_DATAS* image);
void SetCompressTexture(int on);
void* COMPRESSPNG_thread(void* job);
// Waits until the slot's compression worker (slot -1: every worker) has ended and
// joins it; its PNG copy is then complete.
void WaitTextureCompression(int slot);
// First slot among 0..255 that is not present, or -1.
int GetNumTexture();
// Off-screen surface codes 50038..50058 to the interface's surface textures
// (50037 - n); other values unchanged.
int GetTextureNT(int n);
void SetTextureQuad(int n);
