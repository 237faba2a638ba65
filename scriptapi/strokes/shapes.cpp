// Drawn shapes: the registered names, signatures and their scores, the slot
// and label built-ins, the built-in digits, the export and the drawing.
#include "scriptapi/strokes/shapes.h"

#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>  // Required for: ftruncate()

#include <string>

#include "foundation/random.h"
#include "foundation/scriptfiles.h"
#include "render/api.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_interface.h"
#include "scriptapi/strokes/segments.h"

int16_t recgshapes[RECG_SLOTS][RECG_BINS];
int16_t recgaffect[RECG_SLOTS];
int NBRECG = 2000;
bool alphanumrecg = false;

namespace {

const int kRotations = 11;
const float kDistinct = 0.006666667f;  // crossings closer than 1/150 count once

// The names patternRegister kept: the start points' and the end points' arrays.
char recgNames[2][RECG_NAME];

// The vector array a name finds in the calling function, with its vector count.
const float* VectorArray(const char* name, int* count) {
  *count = 0;
  Fonction* f = ScriptCallingFunction();
  if (!f || !name || !name[0]) return nullptr;
  const Variable* v = f->QuelleVar(name);
  if (!v || v->type != VAR_STRUCT || v->struct_type != STRUCT_VECTOR || !v->fdata) return nullptr;
  *count = v->size / SCRIPT_VECTOR_BYTES;
  return *count > 0 ? v->fdata : nullptr;
}

bool SlotOk(int n, const char* name) {
  if (n >= 0 && n < RECG_SLOTS) return true;
  ScriptRefuseOverbounds(name, n, RECG_SLOTS - 1);
  return false;
}

int ScoreInt(float score) { return score >= 2147483520.0f ? INT_MAX : (int)score; }

// The first nb segments of the registered stroke into the slot's signature or a
// scratch one; the registration and bounds checked. 1 done, 0 unregistered, -1 refused.
int Signature(int num, int nb, int16_t* out, const char* name) {
  RecgStroke s;
  if (!RecgFindStroke(&s)) return 0;
  if (!SlotOk(num, name) || !RecgCountOk(s, nb, name)) return -1;
  processrecg(out, s.starts.data(), s.ends.data(), nb, NBRECG, 0);
  return 1;
}

void Append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string* out, const char* format, ...) {
  char line[512];
  va_list ap;
  va_start(ap, format);
  vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  *out += line;
}

bool WriteAll(FILE* f, const std::string& text) {
  return fwrite(text.data(), 1, text.size(), f) == text.size() && fflush(f) == 0;
}

struct RecgState {
  char names[2][RECG_NAME];
  int16_t shapes[RECG_SLOTS][RECG_BINS];
  int16_t labels[RECG_SLOTS];
  int probes;
  CVector lines[RECG_SEGMENTS][2];
  int nb;
};

}  // namespace

void processrecg(int16_t* signature, const CVector* starts, const CVector* ends, int n, int probes, int keepAspect) {
  for (int k = 0; k < RECG_BINS; ++k) signature[k] = 0;
  if (n > RECG_SEGMENTS) n = RECG_SEGMENTS;
  if (n < 0 || !starts || !ends) n = 0;
  if (probes > RECG_PROBES_MAX) probes = RECG_PROBES_MAX;
  if (probes < 0) probes = 0;
  NB = n;
  if (n == 0) {
    signature[0] = (int16_t)(kRotations * probes);
    return;
  }
  const StrokeBox box = StrokeExtents(starts, ends, n);
  float ex = box.extent.x, ey = box.extent.y;
  CVector scale = {1, 1, 0}, centre = {0.5f, 0.5f, 0};
  if (keepAspect) {
    float m = ex > ey ? ex : ey;
    if (!(m != 0)) m = 1;  // an extent of 0 counts as 1
    scale = CVector{ex / m, ey / m, 0};
    centre = CVector{0.5f * scale.x, 0.5f * scale.y, 0};
    ex = ey = m;
  } else {
    if (!(ex != 0)) ex = 1;
    if (!(ey != 0)) ey = 1;
  }
  for (int i = 0; i < n; ++i) {
    const CVector* p[2] = {&starts[i], &ends[i]};
    for (int k = 0; k < 2; ++k)
      RecgLines[i][k] = CVector{(p[k]->x - box.smallest.x) / ex, (p[k]->y - box.smallest.y) / ey, p[k]->z};
  }
  std::vector<CVector> rotated((size_t)kRotations * n * 2);
  for (int r = 0; r < kRotations; ++r) {
    const float a = (float)(r - 5) * 0.017453294f, c = cosf(a), s = sinf(a);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 2; ++k) {
        const CVector& p = RecgLines[i][k];
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        rotated[((size_t)r * n + i) * 2 + k] = CVector{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c, 0};
      }
  }
  for (int q = 0; q < probes; ++q) {
    float w[4];
    for (int k = 0; k < 4; ++k) w[k] = (float)(FILE_RAND[(4 * q + k) & (FILE_RAND_SIZE - 1)] % 10000) * 0.0002f - 0.5f;
    const CVector a = {w[0] * scale.x, w[1] * scale.y, 0}, b = {w[2] * scale.x, w[3] * scale.y, 0};
    for (int r = 0; r < kRotations; ++r) {
      CVector seen[8];
      int count = 0;
      const CVector* seg = &rotated[(size_t)r * n * 2];
      for (int i = 0; i < n && count < 8; ++i) {
        if (!segintersect(&a, &b, &seg[2 * i], &seg[2 * i + 1])) continue;
        bool fresh = true;
        for (int k = 0; k < count && fresh; ++k) {
          const float dx = ptIntersection.x - seen[k].x, dy = ptIntersection.y - seen[k].y;
          fresh = !(sqrtf(dx * dx + dy * dy) < kDistinct);
        }
        if (fresh) seen[count++] = ptIntersection;
      }
      if (count <= 7) ++signature[count];
    }
  }
}

float evalueAN(const int16_t* signature, int slot) {
  static const float weights[RECG_BINS] = {3, 2, 1, 4, 8, 16, 32, 1};
  int total = 0;
  for (int k = 0; k < RECG_BINS; ++k) total += signature[k];
  const float t = total != 0 ? (float)total : 1.0f;
  float sum = 0;
  for (int k = 0; k < RECG_BINS; ++k) {
    const float d = fabsf((float)signature[k] - (float)recgshapes[slot][k]) / t;
    sum += weights[k] * d * d;
  }
  return sum * 1000;
}

bool RecgFindStroke(RecgStroke* out) {
  int ns = 0, ne = 0;
  const float* s = VectorArray(recgNames[0], &ns);
  const float* e = VectorArray(recgNames[1], &ne);
  if (!s || !e) return false;
  out->count = ns < ne ? ns : ne;
  const int copied = out->count < RECG_SEGMENTS ? out->count : RECG_SEGMENTS;
  out->starts.resize((size_t)copied);
  out->ends.resize((size_t)copied);
  for (int i = 0; i < copied; ++i) {
    out->starts[(size_t)i] = CVector{s[3 * i], s[3 * i + 1], s[3 * i + 2]};
    out->ends[(size_t)i] = CVector{e[3 * i], e[3 * i + 1], e[3 * i + 2]};
  }
  return true;
}

bool RecgCountOk(const RecgStroke& s, int nb, const char* name) {
  if (nb > RECG_SEGMENTS) {
    ScriptRefuseOverbounds(name, nb, RECG_SEGMENTS);
    return false;
  }
  if (nb > s.count) {
    ScriptRefuseOverbounds(name, nb, s.count);
    return false;
  }
  return true;
}

void RecgReset() {
  memset(recgNames, 0, sizeof recgNames);
  memset(recgshapes, 0, sizeof recgshapes);
  memset(recgaffect, 0, sizeof recgaffect);
  NBRECG = 2000;
  memset(static_cast<void*>(RecgLines), 0, sizeof RecgLines);
  NB = 0;
  alphanumrecg = false;
}

long RecgTabBytes() { return long(sizeof(RecgState)); }

void SaveRecgTab(void* block) {
  RecgState* s = static_cast<RecgState*>(block);
  memcpy(s->names, recgNames, sizeof recgNames);
  memcpy(s->shapes, recgshapes, sizeof recgshapes);
  memcpy(s->labels, recgaffect, sizeof recgaffect);
  s->probes = NBRECG;
  memcpy(static_cast<void*>(s->lines), static_cast<const void*>(RecgLines), sizeof RecgLines);
  s->nb = NB;
}

void LoadRecgTab(const void* block, int flag) {
  RecgReset();
  if (!flag) return;
  const RecgState* s = static_cast<const RecgState*>(block);
  memcpy(recgNames, s->names, sizeof recgNames);
  recgNames[0][RECG_NAME - 1] = recgNames[1][RECG_NAME - 1] = 0;
  memcpy(recgshapes, s->shapes, sizeof recgshapes);
  memcpy(recgaffect, s->labels, sizeof recgaffect);
  NBRECG = s->probes >= 1 && s->probes <= RECG_PROBES_MAX ? s->probes : 2000;
  memcpy(static_cast<void*>(RecgLines), static_cast<const void*>(s->lines), sizeof RecgLines);
  NB = s->nb >= 0 && s->nb <= RECG_SEGMENTS ? s->nb : 0;
}

int script_recg_register(Variable* args) {
  for (int k = 0; k < 2; ++k) {
    const char* name = ArgText(args, k);
    int count = 0;
    if (strlen(name) < RECG_NAME && VectorArray(name, &count)) snprintf(recgNames[k], RECG_NAME, "%s", name);
  }
  return 0;
}

int script_recg_calculate(Variable* args) {
  const int num = ArgInt(args, 0);
  int16_t scratch[RECG_BINS];
  const int done = Signature(num, ArgInt(args, 1), scratch, "patternCalculate");
  if (done <= 0) return done;
  memcpy(recgshapes[num], scratch, sizeof scratch);
  return 0;
}

int script_recg_compare(Variable* args) {
  const int num = ArgInt(args, 0);
  int16_t signature[RECG_BINS];
  const int done = Signature(num, ArgInt(args, 1), signature, "patternCompare");
  return done <= 0 ? done : ScoreInt(evalueAN(signature, num));
}

int script_recg_has_intersect(Variable* args) {
  const int nb = ArgInt(args, 0);
  RecgStroke s;
  if (!RecgFindStroke(&s)) return 0;
  if (!RecgCountOk(s, nb, "patternHasIntersections")) return -1;
  int count = 0;
  for (int i = 0; i < nb; ++i)
    for (int j = i + 1; j < nb; ++j) count += segintersect(&s.starts[i], &s.ends[i], &s.starts[j], &s.ends[j]);
  return count;
}

int script_recg_get(Variable* args) {
  const int num = ArgInt(args, 0);
  if (!SlotOk(num, "patternGet")) return -1;
  const int16_t* b = recgshapes[num];
  char text[64];
  snprintf(text, sizeof text, "%d %d %d %d %d", b[0], b[1], b[2], b[3], b[4]);
  return ArgWriteText(args, 1, text, "patternGet") ? 0 : -1;
}

int script_recg_setaffect(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!SlotOk(n, "patternSetAffect")) return -1;
  recgaffect[n] = (int16_t)(uint16_t)((unsigned)ArgInt(args, 1) & 0xFFFFu);
  return 0;
}

int script_recg_getaffect(Variable* args) {
  const int n = ArgInt(args, 0);
  return SlotOk(n, "patternGetAffect") ? recgaffect[n] : 0;
}

int script_recg_setnumbers(Variable*) {
  std::vector<CVector> starts, ends;
  for (int k = 0; k < RECG_DIGITS; ++k) {
    const RecgDigit& d = RECG_DIGIT_SHAPES[k];
    recgaffect[k] = (int16_t)(uint16_t)((unsigned)d.label & 0xFFFFu);
    starts.assign((size_t)d.count, CVector{});
    ends.assign((size_t)d.count, CVector{});
    for (int i = 0; i < d.count; ++i) {
      starts[(size_t)i] = CVector{d.segments[i][0], d.segments[i][1], 0};
      ends[(size_t)i] = CVector{d.segments[i][2], d.segments[i][3], 0};
    }
    processrecg(recgshapes[k], starts.data(), ends.data(), d.count, NBRECG, 0);
  }
  alphanumrecg = false;
  return RECG_DIGITS;
}

int script_recg_save(Variable* args) {
  const char* name = "patternSaveShape";
  int nb = ArgInt(args, 0);
  const int num = ArgInt(args, 1), aff = ArgInt(args, 2);
  RecgStroke s;
  if (!RecgFindStroke(&s)) return 0;
  if (!RecgCountOk(s, nb, name)) return -1;
  if (nb < 0) nb = 0;
  StrokeBox box;
  float m;
  CopyUniform(s.starts.data(), s.ends.data(), nb, &box, &m);
  std::string includes, registers, shape;
  Append(&includes, "\t\t#include \"numbs/file_%d.h\"\n", num);
  Append(&registers, "\t\tregisterkey(%d,basedata_%d,vects_%d);\n", num, num, num);
  Append(&shape, "int basedata_%d[2]={ %d, %d };\n", num, aff, nb);
  Append(&shape, "float vects_%d[%d][4]={\n", num, nb);
  for (int i = 0; i < nb; ++i)
    Append(&shape, "{%3.3f,%3.3f,%3.3f,%3.3f}%s\n", RecgLines[i][0].x, RecgLines[i][0].y, RecgLines[i][1].x,
           RecgLines[i][1].y, i + 1 < nb ? "," : "");
  shape += "};\n";
  char file[64];
  snprintf(file, sizeof file, "file_%d.h", num);
  // Every file opened before any byte is written; the shape file is emptied last.
  FILE* a = ScriptFilesWriteStream(name, SCRIPT_FILES_SCENE, "fileheader.h", true);
  FILE* b = a ? ScriptFilesWriteStream(name, SCRIPT_FILES_SCENE, "fileheaderproc.h", true) : nullptr;
  FILE* c = b ? ScriptFilesWriteStream(name, SCRIPT_FILES_SCENE, file, true) : nullptr;
  bool ok = c && ftruncate(fileno(c), 0) == 0;
  ok = ok && WriteAll(a, includes) && WriteAll(b, registers) && WriteAll(c, shape);
  for (FILE* f : {a, b, c})
    if (f) ok = fclose(f) == 0 && ok;
  return ok ? 0 : -1;
}

int script_recg_setting(Variable* args) {
  const int val = ArgInt(args, 0);
  if (val < 1 || val > RECG_PROBES_MAX) {
    ScriptRefuseOverbounds("patternSetting", val, RECG_PROBES_MAX);
    return -1;
  }
  NBRECG = val;
  alphanumrecg = false;
  return 0;
}

int script_recg_drawlines(Variable*) {
  if (ScriptRefuseOnScriptThread("patternDrawlines")) return -1;
  const float w = (float)(Render.GetWidth() / 2), h = (float)(Render.GetHeight() / 2);
  for (int i = 0; i < NB && i < RECG_SEGMENTS; ++i)
    Drawlinestuff(RecgLines[i][0].x * w, RecgLines[i][0].y * h, RecgLines[i][1].x * w, RecgLines[i][1].y * h, 5, 5, 0,
                  0, 0, 1);
  return 0;
}
