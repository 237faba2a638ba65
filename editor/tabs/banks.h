// The object banks: the bank list of "Banks/banklist.txt", each bank's own scene
// with its textures decoded by worker threads, and the four bank objects kept
// between runs in "%s/bank%d.tmp" (Bank_Object, editor/state/banks.h).
#pragma once

#include <pthread.h>

#include <atomic>
#include <vector>

class CObject3D;
class QEL;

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

struct BANK {
  char path[BANK_TEXT_SIZE] = {};
  char name[BANK_TEXT_SIZE] = {};
  int loaded = 0;
  QEL* scene = nullptr;
  float angle = 0;
  float objectScroll = 0, objectSpeed = 0;
  float textureScroll = 0, textureSpeed = 0;
  int usedTextureCount = 0;
  int usedTextures[BANK_TEXTURE_SLOTS] = {};
  int selectedTexture = -1;
  int selectedObject = -1;
  unsigned char objectShown[BANK_SHOWN_OBJECTS] = {};
  int unpackNext = 0;
  BankJob jobs[BANK_TEXTURE_SLOTS];
  int leaving = 0;
  int fresh = 1;

  BANK() = default;
  BANK(const BANK&) = delete;
  BANK& operator=(const BANK&) = delete;
  ~BANK() { free(); }

  // Loads the scene file at path and decodes the textures of added objects 0
  // and 1; 1 when loaded, 0 when the file does not load (tried again later).
  int load();
  // Joins every worker of the bank, then releases its scene; the selections,
  // angle, scrolls and speeds are reset.
  void free();
  // Cuts name at its first "." and returns the cut's position (the length
  // when there is none).
  int set();
  // Marks the textures of object i's faces and starts a worker for each slot
  // not yet decoded whose job is idle; once per object, not while leaving.
  void showObject(int i);
  // Starts a worker on slot when its job is idle; 1 when one started.
  int startUnpack(int slot);
  // Turns finished jobs into handed-over ones and joins their workers; the
  // number handed over.
  int handOver();
  // Joins every started worker and hands the finished jobs over.
  void joinWorkers();
};

// Thread body: decodes one texture slot of the job's scene.
void* threadunpack(void* job);

extern std::vector<BANK*> BankFolder;  // owned, in list order
extern int BankFolderIndex;            // the shown bank, -1 none
extern int BankFolderList;             // 0 until the list was read once
extern int texdam;                     // 0 until the browser's checkerboard exists
extern int TAG_SELECT_BANKNAME;        // 1 while the bank name list is open

// Reads "%s/Banks/banklist.txt" of ExecutablePath into BankFolder (freeing the
// former list); BankFolderIndex is 0 with at least one bank, else -1. Blank
// lines and lines over 2047 characters are skipped; the number of banks.
int loadBankFolder();
// Frees every bank of BankFolder and empties it.
void freeBankFolder();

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
