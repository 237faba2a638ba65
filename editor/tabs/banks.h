// The object banks: the bank list of "Banks/banklist.txt", each bank's own scene
// with its textures decoded by worker threads, and the four bank objects kept
// between runs in "%s/bank%d.tmp" (Bank_Object, editor/state/banks.h).
#pragma once

#include <pthread.h>

#include <atomic>
#include <vector>

class CObject3D;
class CTextureAPIContainer;
class CVertexBuffer;
class QEL;
struct CLightmap;
template <class T>
class CList;

enum {
  BANK_TEXT_SIZE = 2048,
  BANK_TEXTURE_SLOTS = 448,
  BANK_SHOWN_OBJECTS = 8192,
};

// States of a decoding job.
enum {
  BANK_JOB_HANDED = -1,  // finished and turned into a texture, or no texture in the slot
  BANK_JOB_IDLE = 0,
  BANK_JOB_DONE = 1,
  BANK_JOB_RUNNING = 666,
};

// One texture slot of a bank scene, decoded by one worker. The main thread
// writes the job before the start and after it reads BANK_JOB_DONE (acquire);
// the worker publishes its work with a release store of that state.
struct BankJob {
  QEL* scene = nullptr;
  int slot = 0;
  std::atomic<int> state{BANK_JOB_HANDED};
  int decoded = 0;       // what UnpackTexture reported; read after BANK_JOB_DONE
  bool started = false;  // a thread runs or waits to be joined
  pthread_t thread{};
};

// Running decoding workers of every bank.
extern std::atomic<int> threadingtex;

// The light-map atlas state of the rendering interface that a bank keeps apart
// from the editor's: its list, page grids, lanes and current map.
struct BankAtlas {
  CList<CLightmap>* list = nullptr;
  unsigned char* grid[4096] = {};
  int cells = 0, lane = 0, current = 0;
  int lanePage[15] = {};
};

// What only a loaded bank uses: its light-map atlas (and the editor's, kept
// while the bank's is current), its used slots, the objects whose textures it
// decodes and a decoding job per texture slot. Made when the bank first needs
// them (its load), released by BANK::free: a bank of the list that was never
// shown costs its two names only.
struct BankParts {
  BankAtlas atlas;
  BankAtlas saved;
  int usedTextures[BANK_TEXTURE_SLOTS] = {};
  unsigned char objectShown[BANK_SHOWN_OBJECTS] = {};
  BankJob jobs[BANK_TEXTURE_SLOTS];
};

struct BANK {
  char path[BANK_TEXT_SIZE] = {};
  char name[BANK_TEXT_SIZE] = {};
  int loaded = 0;
  QEL* scene = nullptr;
  // The bank's own renderer textures and light maps, current while the bank
  // loads, decodes, draws or is freed.
  CTextureAPIContainer* textures = nullptr;
  CTextureAPIContainer* lightmaps = nullptr;
  float angle = 0;
  float objectScroll = 0, objectSpeed = 0;
  float textureScroll = 0, textureSpeed = 0;
  int usedTextureCount = 0;  // entries of Parts().usedTextures
  int selectedTexture = -1;
  int selectedObject = -1;
  int unpackNext = 0;
  int leaving = 0;
  int fresh = 1;
  BankParts* parts = nullptr;  // owned; null until the bank needs them

  BANK() = default;
  BANK(const BANK&) = delete;
  BANK& operator=(const BANK&) = delete;
  ~BANK() { free(); }

  // The bank's parts, made (zero, every job handed over) when it has none.
  BankParts& Parts();

  // Makes the bank's containers and light-map atlas current on Render; leave
  // gives the editor's back. Calls nest.
  void enter();
  void leave();

  // Loads the scene file at path, puts 16 x 16 white placeholders in its used
  // texture slots and decodes the textures of added objects 0 and 1; 1 when
  // loaded, 0 when the file does not load (tried again later).
  int load();
  // Joins every worker of the bank, then, with the bank's containers current,
  // releases its scene, its light maps, both containers and its parts; the
  // selections, angle, scrolls and speeds are reset.
  void free();
  // Cuts name at its first "." and returns the cut's position (the length
  // when there is none).
  int set();
  // Marks the textures of object i's faces and starts a worker for each slot
  // not yet decoded whose job is idle; once per object, not while leaving.
  void showObject(int i);
  // Starts a worker on slot when its job is idle; 1 when one started.
  int startUnpack(int slot);
  // Turns finished jobs into handed-over ones and joins their workers; with
  // upload, each decoded slot's renderer texture and bump map are made again
  // from its pixels in the bank's containers. The number handed over.
  int handOver(bool upload = true);
  // Joins every started worker and hands the finished jobs over.
  void joinWorkers(bool upload = true);
  // Renderer texture j of the bank from the scene's pixels, and its bump map
  // from the heights or a flat 16 x 16 field.
  void uploadSlot(int j);
  // Renders added object i as a turning thumbnail into off-screen surface 1
  // (texture -2) over the checkerboard 1089; the first draw builds its vertex
  // buffer and starts the decoding of its textures. 0 when there is no such object.
  int draw(int i);

 private:
  // Cleans and deletes the scene (the bank's containers current).
  void releaseScene();
  int depth = 0;  // enter calls not yet left
  CTextureAPIContainer* savedTextures = nullptr;
  CTextureAPIContainer* savedLightmaps = nullptr;
};

// The lit effect of the thumbnails ("WORLD", "VIEWPROJ", "LightDir", "Color",
// "Ambient", texture "Tex"), compiled on first use; null when it does not compile.
CVertexBuffer* BankThumbnailEffect();
// Releases that effect (before the rendering interface goes).
void ReleaseBankThumbnailEffect();

// Thread body: decodes one texture slot of the job's scene.
void* threadunpack(void* job);

extern std::vector<BANK*> BankFolder;  // owned, in list order
extern int BankFolderIndex;            // the shown bank, -1 none
extern int BankFolderList;             // 0 until the list was read once
extern int texdam;                     // 0 until the browser's checkerboard exists
extern int TAG_SELECT_BANKNAME;        // 1 while the bank name list is open

// The most banks of the list: the shown one and 15 others, as many names as the
// browser's name list shows within the view whatever its size (its rows, of the
// view font's 77-pixel glyphs at its text scale, fill 6/7 of the view's height
// with 17).
enum { BANK_LIST_MAX = 16 };

// Reads "%s/Banks/banklist.txt" of ExecutablePath into BankFolder (freeing the
// former list); BankFolderIndex is 0 with at least one bank, else -1. Blank
// lines and lines over 2047 characters are skipped; past BANK_LIST_MAX banks
// the rest of the list is left out, with a "banks" line in the message log.
// The number of banks.
int loadBankFolder();
// Frees every bank of BankFolder and empties it; the list is read again at
// the browser's next opening.
void freeBankFolder();

// 1 when the entry's name, from the current folder, is a folder; 0 when it
// is not; -1 when it cannot be looked at (or there is no entry).
int isDirUnix(const struct dirent* entry);

// 1 when the width x height RGBA buffers are equal (1 when width <= 0).
int GetTextureIdentical(const char* a, const char* b, int width, int height);
// The first present slot of Scene with that size and those RGBA bytes, else -1.
// With width or height <= 0: the last present slot of that size, else -1.
int GetTextureIfExist(const char* pixels, int width, int height);

// Bank object file n (0 to 3) as a new object; null when the file is missing,
// or its counts disagree with its size, or a face names a missing vertex.
CObject3D* LoadBank(int n);
// Writes Bank_Object[n] to its file through a replaced file; nothing when the
// entry is null or the file can't be made.
void SaveBank(int n);
// The bank browser over the 3D view, drawn and picked once a frame: true
// while it stays open (also with no bank to show), false to close.
bool drawBankAdded();
