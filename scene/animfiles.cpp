// Animation files of a scene's key-frame record: the tag-text form (whole, or
// one added object's track pasted from the current key on) and the binary form
// (the raw key-frame record with all 8192 TAG flags). Files are checked whole
// before the record changes and written through a temporary file.
#include <ctype.h>
#include <limits.h>  // Required for: LLONG_MAX
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/regularfile.h"  // Required for: OpenRegularFile(), RegularFileBytesLeft()
#include "image/imagedata.h"         // Required for: CFileReplace
#include "scene/anim.h"
#include "scene/sceneio.h"

char tmp_str_balise[512];

char* gettextvalue(FILE* f) {
  long long left = RegularFileBytesLeft(f);
  if (left < 0) left = LLONG_MAX;
  return gettextvalue(f, &left);
}

char* gettextvalue(FILE* f, long long* left) {
  char line[512];
  tmp_str_balise[0] = 0;
  if (!f || !left || *left <= 0) return nullptr;
  // At most 511 characters of the line are kept, the rest of it is passed over.
  size_t kept = 0;
  int c = EOF;
  while (*left > 0 && (c = getc(f)) != EOF) {
    --*left;
    if (kept + 1 < sizeof line) line[kept++] = (char)c;
    if (c == '\n') break;
  }
  if (kept == 0 && c == EOF) return nullptr;
  line[kept] = 0;
  const char* open = strchr(line, '>');
  if (!open) return tmp_str_balise;
  ++open;
  const char* close = strchr(open, '<');
  size_t n = close ? (size_t)(close - open) : strlen(open);
  memcpy(tmp_str_balise, open, n);
  tmp_str_balise[n] = 0;
  return tmp_str_balise;
}

bool AnimFileName(const char* chosen, char* out, size_t size) {
  if (!chosen || !out || size == 0) return false;
  const char* dot = strrchr(chosen, '.');
  bool hasExtension = dot && strlen(dot + 1) == 4;
  for (int k = 0; hasExtension && k < 4; ++k) hasExtension = tolower((unsigned char)dot[1 + k]) == "anim"[k];
  int n = snprintf(out, size, hasExtension ? "%s" : "%s.anim", chosen);
  return n >= 0 && (size_t)n < size;
}

namespace {

// Values of missing key arrays are written as zeros (identity quaternions).
CVector At(const CVector* keys, int k) { return keys ? keys[k] : CVector{0, 0, 0}; }
float At(const float* keys, int k) { return keys ? keys[k] : 0.0f; }
CQuaternion At(const CQuaternion* keys, int k) {
  CQuaternion q;
  q.Id();
  return keys ? keys[k] : q;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---- Text form -------------------------------------------------------------

class TextOut {
 public:
  explicit TextOut(FILE* file) : f(file) {}
  void Int(const char* tag, int v) { fprintf(f, "<%s>%d</%s>\n", tag, v, tag); }
  void Float(const char* tag, float v) { fprintf(f, "<%s>%3.5f</%s>\n", tag, v, tag); }
  void Vector(const char* tag, const CVector& v) { fprintf(f, "<%s>%3.5f %3.5f %3.5f</%s>\n", tag, v.x, v.y, v.z, tag); }
  void Quaternion(const char* tag, const CQuaternion& q) {
    fprintf(f, "<%s>%3.5f %3.5f %3.5f %3.5f</%s>\n", tag, q.s, q.x, q.y, q.z, tag);
  }
  void AddedTrack(const anim_class* a, int j, int last) {
    Int("ADDEDOBJECT", j);
    Vector("STARTPOSITION", a->startPositionAdded[j]);
    Vector("STARTROTATION", a->startRotationAdded[j]);
    for (int k = 0; k <= last; ++k) {
      Int("KEY", k);
      Vector("POSITION", At(a->positionAddedKeys[j], k));
      Vector("ROTATION", At(a->rotationAddedKeys[j], k));
      Quaternion("QUATERNION", At(a->quaternionKeys[j], k));
      Float("MORPHKEY", At(a->morphAddedKeys[j], k));
    }
  }
  FILE* f;
};

// Values read line after line, within the file's size at opening; a value that
// does not parse is not stored.
class TextIn {
 public:
  TextIn(FILE* file, long long bytes) : f(file), size(bytes), left(bytes) {}
  const char* Next() {
    const char* v = gettextvalue(f, &left);
    return v ? v : "";
  }
  void Skip(long long lines) {
    for (long long k = 0; k < lines && left > 0; ++k) gettextvalue(f, &left);
  }
  // Lines left from the current position (an overlong line counts once).
  long long LinesLeft() {
    long long n = 0;
    while (gettextvalue(f, &left)) ++n;
    return n;
  }
  void Rewind() {
    rewind(f);
    left = size;
  }
  bool Int(int* v) { return sscanf(Next(), "%d", v) == 1; }
  void Float(float* v) {
    float x;
    if (sscanf(Next(), "%f", &x) == 1) *v = x;
  }
  void Vector(CVector* v) {
    float x, y, z;
    if (sscanf(Next(), "%f %f %f", &x, &y, &z) == 3) v->Init(x, y, z);
  }
  void Quaternion(CQuaternion* q) {
    float s, x, y, z;
    if (sscanf(Next(), "%f %f %f %f", &s, &x, &y, &z) != 4) return;
    q->s = s, q->x = x, q->y = y, q->z = z;
  }
  // One added object's key: "<KEY>" (ignored), position, rotation, quaternion, morph key.
  void AddedKey(anim_class* a, int j, int k) {
    Skip(1);
    Vector(&a->positionAddedKeys[j][k]);
    Vector(&a->rotationAddedKeys[j][k]);
    Quaternion(&a->quaternionKeys[j][k]);
    Float(&a->morphAddedKeys[j][k]);
  }
  FILE* f;
  long long size, left;
};

// The largest NBFRAMES a record may hold.
int LastKeyCap() { return (SceneKeyCap < ANIM_SLOTS ? SceneKeyCap : ANIM_SLOTS) - 1; }

bool Opened(FILE* f, char* error, const char* path) {
  if (f) return true;
  snprintf(error, 256, "cannot open animation file %s", path ? path : "");
  return false;
}

bool Refuse(char* error, FILE* f, const char* why) {
  snprintf(error, 256, "damaged animation file: %s", why);
  if (f) fclose(f);
  return false;
}

// The record a load reads into: an imported scene reads into the spare record
// and drops it; a scene without a record gets the shared default one.
anim_class* TargetRecord(QEL* q) {
  if (!q->anim) {
    SceneClearAnimRecord(&anim_container_by_default);
    memset(&anim_container_by_default, 0, sizeof anim_container_by_default);
    q->anim = &anim_container_by_default;
  }
  return q->ImportFlag ? &anim_container_by_default_void : q->anim;
}

bool Written(CFileReplace* out, char* error, const char* path) {
  if (out->Commit()) return true;
  out->Abort();
  snprintf(error, 256, "animation not saved: %s could not be written", path);
  return false;
}

bool CurrentAdded(const QEL* q) { return q->Focus >= 0 && q->Focus < q->nbAdded && q->Focus < ANIM_SLOTS && q->Added[q->Focus]; }

// ---- Binary form -----------------------------------------------------------

void PutVector(SceneOutput* out, const CVector& v) { out->Put(&v, 12); }

void WriteBinary(const QEL* q, const anim_class* a, SceneOutput* out) {
  const int last = Clamp(a->nbFrames, 0, ANIM_SLOTS - 1);
  const int w = Clamp(q->nbWorld, 0, ANIM_SLOTS), added = Clamp(q->nbAdded, 0, ANIM_SLOTS);
  out->Put("ANM", 4);
  out->PutInt(a->allocated);
  out->PutInt(a->key);
  out->PutInt(a->frame);
  out->PutInt(last);
  out->PutInt(a->speed);
  out->Put(a->tags, ANIM_SLOTS);
  out->Put("XXX", 4);
  out->PutInt(w);
  out->PutInt(added);
  PutVector(out, a->startCamera);
  PutVector(out, a->startTarget);
  PutVector(out, a->startDecal);
  out->Put(&a->startZoom, 4);
  for (int k = 0; k <= last; ++k) {
    PutVector(out, At(a->cameraKeys, k));
    PutVector(out, At(a->targetKeys, k));
    PutVector(out, At(a->decalKeys, k));
    const float zoom = At(a->zoomKeys, k);
    out->Put(&zoom, 4);
  }
  for (int i = 0; i < w; ++i) {
    PutVector(out, a->startPosition[i]);
    PutVector(out, a->startRotation[i]);
    for (int k = 0; k <= last; ++k) {
      PutVector(out, At(a->positionKeys[i], k));
      PutVector(out, At(a->rotationKeys[i], k));
      const float morph = At(a->morphKeys[i], k);
      out->Put(&morph, 4);
    }
  }
  for (int j = 0; j < added; ++j) {
    PutVector(out, a->startPositionAdded[j]);
    PutVector(out, a->startRotationAdded[j]);
    for (int k = 0; k <= last; ++k) {
      PutVector(out, At(a->positionAddedKeys[j], k));
      PutVector(out, At(a->rotationAddedKeys[j], k));
      const CQuaternion r = At(a->quaternionKeys[j], k);
      const float s[4] = {r.s, r.x, r.y, r.z};
      out->Put(s, 16);
      const float morph = At(a->morphAddedKeys[j], k);
      out->Put(&morph, 4);
    }
  }
  out->Put("END", 4);
}

// Offsets in the binary form: NBFRAMES, then W and A after the 8192 flags.
enum { ANM_LAST_AT = 16, ANM_COUNTS_AT = 4 + 20 + ANIM_SLOTS + 4, ANM_HEAD = ANM_COUNTS_AT + 8 };

int IntAt(const unsigned char* p) {
  int v;
  memcpy(&v, p, 4);
  return v;
}

// Null when the binary file's counts fit a record and its size holds them all.
const char* CheckBinary(const unsigned char* data, long long size) {
  if (size < ANM_HEAD) return "it ends inside its head";
  const int last = IntAt(data + ANM_LAST_AT);
  const int w = IntAt(data + ANM_COUNTS_AT), added = IntAt(data + ANM_COUNTS_AT + 4);
  if (last < 0 || last > LastKeyCap()) return "its key count is out of range";
  if (w < 0 || w > ANIM_SLOTS || added < 0 || added > ANIM_SLOTS) return "an object count is out of range";
  const long long n = (long long)last + 1;
  const long long need = ANM_HEAD + 40 + 40 * n + w * (24 + 28 * n) + added * (24 + 44 * n) + 4;
  if (need > size) return "it ends before its last key";
  return nullptr;
}

}  // namespace

bool QEL::SaveAnim(const char* path) {
  if (SingleObject) return SaveAnimSingle(path);
  SaveErrorText[0] = 0;
  const anim_class* a = anim;
  if (!a) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: the scene has no animation");
    return false;
  }
  CFileReplace out;
  if (!path || !out.Begin(path)) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: cannot create %s", path ? path : "");
    return false;
  }
  const int last = Clamp(a->nbFrames, 0, ANIM_SLOTS - 1);
  const int w = Clamp(nbWorld, 0, ANIM_SLOTS), added = Clamp(nbAdded, 0, ANIM_SLOTS);
  TextOut t(out.File());
  t.Int("KEY", a->key);
  t.Int("FRAME", a->frame);
  t.Int("NBFRAMES", last);
  t.Int("SPEED", a->speed);
  for (int k = 0; k <= last; ++k) t.Int("TAG", a->tags[k]);
  t.Int("NBWORLD", w);
  t.Int("NBADDED", added);
  t.Vector("STARTCAMERA", a->startCamera);
  t.Vector("STARTTARGET", a->startTarget);
  t.Vector("STARTDECAL", a->startDecal);
  t.Float("STARTZOOM", a->startZoom);
  for (int k = 0; k <= last; ++k) {
    t.Int("KEY", k);
    t.Vector("CAMERA", At(a->cameraKeys, k));
    t.Vector("TARGET", At(a->targetKeys, k));
    t.Vector("DECAL", At(a->decalKeys, k));
    t.Float("ZOOM", At(a->zoomKeys, k));
  }
  for (int i = 0; i < w; ++i) {
    t.Int("WORLDOBJECT", i);
    t.Vector("STARTPOSITION", a->startPosition[i]);
    t.Vector("STARTROTATION", a->startRotation[i]);
    for (int k = 0; k <= last; ++k) {
      t.Int("KEY", k);
      t.Vector("POSITION", At(a->positionKeys[i], k));
      t.Vector("ROTATION", At(a->rotationKeys[i], k));
      t.Float("MORPHKEY", At(a->morphKeys[i], k));
    }
  }
  for (int j = 0; j < added; ++j) t.AddedTrack(a, j, last);
  fputs("END\n", out.File());
  return Written(&out, SaveErrorText, path);
}

bool QEL::LoadAnim(const char* path) {
  if (SingleObject) return LoadAnimSingle(path);
  LoadErrorText[0] = 0;
  long long size = 0;
  FILE* f = OpenRegularFile(path, &size);
  if (!Opened(f, LoadErrorText, path)) return false;

  // The counts first, and enough lines for every value they ask for.
  TextIn in(f, size);
  in.Skip(2);
  int last = 0, w = 0, added = 0;
  if (!in.Int(&last) || last < 0 || last > LastKeyCap()) return Refuse(LoadErrorText, f, "NBFRAMES is missing or out of range");
  in.Skip(1 + (long long)last + 1);
  if (!in.Int(&w) || !in.Int(&added) || w < 0 || w > ANIM_SLOTS || added < 0 || added > ANIM_SLOTS)
    return Refuse(LoadErrorText, f, "an object count is missing or out of range");
  const long long n = (long long)last + 1;
  const long long after = 4 + 5 * n + w * (3 + 4 * n) + added * (3 + 5 * n);
  if (in.LinesLeft() < after) return Refuse(LoadErrorText, f, "it ends before its last value");
  in.Rewind();

  anim_class* a = TargetRecord(this);
  AnimUpdated = 1;
  memset(a->tags, 0, sizeof a->tags);
  if (a->allocated) SceneClearAnimRecord(a);
  in.Int(&a->key);
  in.Int(&a->frame);
  in.Skip(1);
  in.Int(&a->speed);
  a->nbFrames = last;
  if (!SceneAllocateAnimKeys(a, (int)n)) {
    fclose(f);
    snprintf(LoadErrorText, sizeof LoadErrorText, "animation file %s does not fit in memory", path);
    return false;
  }
  a->allocated = 1;
  for (int k = 0; k < n; ++k) {
    int tag;
    if (in.Int(&tag)) a->tags[k] = (unsigned char)(tag & 0xFF);
  }
  in.Skip(2);
  in.Vector(&a->startCamera);
  in.Vector(&a->startTarget);
  in.Vector(&a->startDecal);
  in.Float(&a->startZoom);
  for (int k = 0; k < n; ++k) {
    in.Skip(1);
    in.Vector(&a->cameraKeys[k]);
    in.Vector(&a->targetKeys[k]);
    in.Vector(&a->decalKeys[k]);
    in.Float(&a->zoomKeys[k]);
  }
  for (int i = 0; i < w; ++i) {
    in.Skip(1);
    in.Vector(&a->startPosition[i]);
    in.Vector(&a->startRotation[i]);
    for (int k = 0; k < n; ++k) {
      in.Skip(1);
      in.Vector(&a->positionKeys[i][k]);
      in.Vector(&a->rotationKeys[i][k]);
      in.Float(&a->morphKeys[i][k]);
    }
  }
  for (int j = 0; j < added; ++j) {
    in.Skip(1);
    in.Vector(&a->startPositionAdded[j]);
    in.Vector(&a->startRotationAdded[j]);
    for (int k = 0; k < n; ++k) in.AddedKey(a, j, k);
  }
  fclose(f);
  if (a == &anim_container_by_default_void) SceneClearAnimRecord(a);
  return true;
}

bool QEL::SaveAnimSingle(const char* path) {
  SaveErrorText[0] = 0;
  if (!anim || !CurrentAdded(this)) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: no current added object");
    return false;
  }
  CFileReplace out;
  if (!path || !out.Begin(path)) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: cannot create %s", path ? path : "");
    return false;
  }
  const int last = Clamp(anim->nbFrames, 0, ANIM_SLOTS - 1);
  TextOut t(out.File());
  t.Int("KEY", anim->key);
  t.Int("NBFRAMES", last);
  t.AddedTrack(anim, Focus, last);
  fputs("END\n", out.File());
  return Written(&out, SaveErrorText, path);
}

bool QEL::LoadAnimSingle(const char* path) {
  LoadErrorText[0] = 0;
  anim_class* a = anim;
  const int c = Focus;
  if (!a || !CurrentAdded(this)) {
    snprintf(LoadErrorText, sizeof LoadErrorText, "animation not loaded: no current added object");
    return false;
  }
  if (!a->allocated || !a->positionAddedKeys[c] || !a->rotationAddedKeys[c] || !a->quaternionKeys[c] ||
      !a->morphAddedKeys[c] || a->key < 0) {
    snprintf(LoadErrorText, sizeof LoadErrorText, "animation not loaded: the scene's animation has no keys to fill");
    return false;
  }
  long long size = 0;
  FILE* f = OpenRegularFile(path, &size);
  if (!Opened(f, LoadErrorText, path)) return false;
  TextIn in(f, size);
  in.Skip(1);
  int fileLast = 0;
  if (!in.Int(&fileLast)) return Refuse(LoadErrorText, f, "NBFRAMES is missing");
  // File keys 0 to fileLast go to keys KEY + i while those exist.
  long long keys = (long long)a->nbFrames - a->key + 1;
  if (keys > (long long)fileLast + 1) keys = (long long)fileLast + 1;
  if (keys < 0) keys = 0;
  if (in.LinesLeft() < 3 + 5 * keys) return Refuse(LoadErrorText, f, "it ends before its last value");
  in.Rewind();
  in.Skip(3);
  in.Vector(&a->startPositionAdded[c]);
  in.Vector(&a->startRotationAdded[c]);
  for (long long i = 0; i < keys; ++i) in.AddedKey(a, c, (int)(a->key + i));
  fclose(f);
  return true;
}

bool QEL::SaveAnimANM(const char* path) {
  SaveErrorText[0] = 0;
  if (!anim) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: the scene has no animation");
    return false;
  }
  SceneOutput bytes;
  WriteBinary(this, anim, &bytes);
  CFileReplace out;
  if (bytes.failed || !path || !out.Begin(path)) {
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: cannot create %s", path ? path : "");
    return false;
  }
  if (fwrite(bytes.data, 1, bytes.length, out.File()) != bytes.length) {
    out.Abort();
    snprintf(SaveErrorText, sizeof SaveErrorText, "animation not saved: %s could not be written", path);
    return false;
  }
  return Written(&out, SaveErrorText, path);
}

bool QEL::LoadAnimANM(const char* path) {
  LoadErrorText[0] = 0;
  long long size = 0;
  FILE* f = OpenRegularFile(path, &size);
  if (!Opened(f, LoadErrorText, path)) return false;
  if (size < ANM_HEAD) return Refuse(LoadErrorText, f, "it ends inside its head");
  unsigned char* data = (unsigned char*)malloc((size_t)size);
  if (!data) return Refuse(LoadErrorText, f, "it does not fit in memory");
  bool read = fread(data, 1, (size_t)size, f) == (size_t)size;
  fclose(f);
  const char* why = read ? CheckBinary(data, size) : "it cannot be read";
  if (why) {
    free(data);
    return Refuse(LoadErrorText, nullptr, why);
  }
  anim_class* a = TargetRecord(this);
  AnimUpdated = 1;
  SceneReader in;
  in.OpenMemory(data, size);
  bool ok = SceneReadAnimRecord(a, &in);
  free(data);
  if (a == &anim_container_by_default_void) SceneClearAnimRecord(a);
  if (!ok) snprintf(LoadErrorText, sizeof LoadErrorText, "animation file %s does not fit in memory", path);
  return ok;
}
