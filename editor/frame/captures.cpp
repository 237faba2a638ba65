// Frame captures: every presented frame of a captured play read back and written
// (JPEG 2000 blocks of the movie file, or one PNG file each), and the snapshot
// and probe requests, served by the frame because they need its camera.
#include "editor/frame/captures.h"

#include <stdint.h>  // Required for: int32_t
#include <stdio.h>
#include <stdlib.h>

#include "editor/state/capture.h"
#include "editor/state/messages.h"  // Required for: POK_NOTHING(), EditorInfos()
#include "editor/state/queues.h"    // Required for: TAG_SNAPSHOT_OBJECT, TAG_DUZOD_PROBE
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "foundation/globals.h"     // Required for: ANIM, Camera, Target
#include "image/imagedata.h"        // Required for: IMAGE_DATAS, CFileReplace
#include "image/jpeg2000.h"         // Required for: WRITE_JPEG2000()
#include "image/png.h"              // Required for: QUICKSAVE_PNG()
#include "mesh/object/object3d.h"
#include "modelling/scene/shots.h"      // Required for: CreateNewTextureFromObject(), CreateNewTextureProbe()
#include "platform/duzod/input.h"        // Required for: KEY_LEFT_SHIFT, KEY_LEFT_CONTROL
#include "scene/qel.h"
#include "scene/savefront.h"  // Required for: makeRenderingCapture()
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { MOVIE_QUALITY = 25, MOVIE_COUNT_OFFSET = 5 };

// The movie file while a capture writes it; renamed over the target at the end.
CFileReplace movie;
int framesStored = 0;

void FileProblem() { EditorInfos("Problem accessing file."); }

bool WriteInt32(FILE* f, int32_t value) {
  const uint32_t u = (uint32_t)value;
  const unsigned char b[4] = {(unsigned char)u, (unsigned char)(u >> 8), (unsigned char)(u >> 16),
                              (unsigned char)(u >> 24)};
  return fwrite(b, 1, 4, f) == 4;
}

void DropMovie() {
  movie.Abort();
  FILE_EXPORT_MOVIE = nullptr;
}

// Captures the presented view and writes it as frame `number`; false when the
// movie file could not take it (the capture must then end).
bool WriteFrame(int number) {
  IMAGE_DATAS image = {};
  image.data = makeRenderingCapture(TRI_screen_x, TRI_screen_y);
  if (!image.data) return true;  // nothing presented to read back
  image.width = TRI_screen_x;
  image.height = TRI_screen_y;
  bool ok = true;
  if (export_as_sequence) {
    char name[VELMORA_PATH_SIZE + 16];
    if (snprintf(name, sizeof name, "%s%d.png", SAVE_ANIM_DIRECTX_RENDERING_str, number) < (int)sizeof name) {
      QUICKSAVE_PNG(name, &image, 0);
      ++framesStored;
    }
  } else if (FILE_EXPORT_MOVIE) {
    const long before = ftell(FILE_EXPORT_MOVIE);
    if (WRITE_JPEG2000(FILE_EXPORT_MOVIE, &image, MOVIE_QUALITY) == 0)
      ++framesStored;
    else
      ok = ftell(FILE_EXPORT_MOVIE) == before && !ferror(FILE_EXPORT_MOVIE);  // a part of a block spoils the file
  }
  free(image.data);
  return ok;
}

// Writes the stored frame count into the header and puts the file in place.
void FinishMovie() {
  if (!FILE_EXPORT_MOVIE) return;
  const bool ok = fseek(FILE_EXPORT_MOVIE, MOVIE_COUNT_OFFSET, SEEK_SET) == 0 &&
                  WriteInt32(FILE_EXPORT_MOVIE, framesStored) && movie.Commit();
  FILE_EXPORT_MOVIE = nullptr;
  if (!ok) {
    movie.Abort();
    FileProblem();
  }
}

bool Served(int request) { return request == 1 || request == 3 || request == 11 || request == 33; }

void ServeSnapshot() {
  const int request = TAG_SNAPSHOT_OBJECT;
  if (!Served(request)) return;
  CVector eyes[6];
  const int n = SnapshotEyes(request, TabKeys[KEY_LEFT_SHIFT] != 0, Camera, Target, eyes);
  const int mode = TabKeys[KEY_LEFT_CONTROL] ? 0 : -1;
  const int fit = request >= 11 ? 1 : 0;
  for (int k = 0; k < n; ++k) CreateNewTextureFromObject(eyes[k], Target, mode, 1, fit);
  TAG_SNAPSHOT_OBJECT = 0;
}

void ServeProbe() {
  if (!TAG_DUZOD_PROBE) return;
  TAG_DUZOD_PROBE = 0;
  CVector p;
  if (!ProbePosition(&p)) {
    POK_NOTHING();
    return;
  }
  CreateNewTextureProbe(-1, p, nullptr, 1);
}

}  // namespace

bool ProbePosition(CVector* p) {
  CObject3D* const* table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (count > SCENE_OBJECTS) count = SCENE_OBJECTS;
  if (count <= 0) return false;
  if (!TOGGLE_SELECTION) {
    const int i = Scene.Focus;
    if (i < 0 || i >= count || !table[i]) return false;
    *p = table[i]->Coo;
    return true;
  }
  CVector sum = {0, 0, 0};
  int selected = 0;
  for (int i = 0; i < count; ++i) {
    if (WorldObjectSelected[i] != 1 || !table[i]) continue;
    sum = sum + table[i]->Coo;
    ++selected;
  }
  if (!selected) return false;
  *p = sum * (1.0f / (float)selected);
  return true;
}

int SnapshotEyes(int request, bool leftShift, const CVector& camera, const CVector& target, CVector* eyes) {
  if (!eyes) return 0;
  if (request == 1 || request == 11) {
    eyes[0] = camera;
    return 1;
  }
  if (request != 3 && request != 33) return 0;
  const float d = (target - camera).Norme();
  const CVector axes[3] = {{d, 0, 0}, {0, d, 0}, {0, 0, d}};
  int n = 0;
  for (const CVector& a : axes) {
    eyes[n++] = target - a;
    if (leftShift) eyes[n++] = target + a;
  }
  return n;
}

bool StartMovieCapture(int frames) {
  framesStored = 0;
  DropMovie();
  if (!export_as_sequence) {
    if (!movie.Begin(SAVE_ANIM_DIRECTX_RENDERING_str) || fwrite("MOVIE", 1, 5, movie.File()) != 5 ||
        !WriteInt32(movie.File(), frames) || fflush(movie.File()) != 0) {
      movie.Abort();
      SAVE_ANIM_DIRECTX_RENDERING = 0;
      FileProblem();
      return false;
    }
    FILE_EXPORT_MOVIE = movie.File();
  }
  SAVE_ANIM_DIRECTX_RENDERING = 1;
  return true;
}

void ServeSnapshotRequests() {
  if (ANIM) return;
  ServeSnapshot();
  ServeProbe();
}

void CapturePresentedFrame() {
  const int c = SAVE_ANIM_DIRECTX_RENDERING;
  if (c < 1) return;
  if (ANIM != 1) {
    // The frame after the stop: the last frame, then the file is finished.
    const bool ok = c < 2 || WriteFrame(c - 2);
    if (ok) {
      FinishMovie();
    } else {
      DropMovie();
      FileProblem();
    }
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    return;
  }
  if (c == 1) {
    SAVE_ANIM_DIRECTX_RENDERING = 2;  // the first presented frame is not captured
    return;
  }
  if (!WriteFrame(c - 2)) {
    DropMovie();
    FileProblem();
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    return;
  }
  SAVE_ANIM_DIRECTX_RENDERING = c + 1;
}
