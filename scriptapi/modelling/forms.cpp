// The form workspace: creation, addressing, combining, selection, deletion,
// the reset and the backup file.
#include "scriptapi/modelling/forms.h"

#include <stdio.h>   // Required for: fwrite(), fread(), snprintf()
#include <string.h>  // Required for: memcpy(), memset(), strncpy()

#include <new>
#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "image/imagedata.h"      // Required for: CFileReplace
#include "mesh/volumes/formboolean.h"  // Required for: Boolean(), BOOLEAN_ADD
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"

CList<CLForm> Formes;
CForm* SelectedCF = nullptr;
CForm* OldCF = nullptr;
int SELECTED_CLF = -1;
int PARAM_DEF = 16, PARAM_MISC = 4;
float PARAM_RAYON = 4.0f;
char str_image_filename[FORM_IMAGE_NAME_SIZE];

float HEIGHTS[FORM_PROFILE], HEIGHTS2[FORM_PROFILE];
float AMPLITUDE = 1.0f, PERIOD = 1.0f, AMPLITUDE2 = 1.0f, PERIOD2 = 1.0f, BASE2 = 1.0f;

namespace {

const char kForms[] = "forms.dat";

// A fresh record: no point, closed, at the origin; every point (0, 0) with length 1.
CForm* NewForm() {
  CForm* f = new CForm;
  for (int i = 0; i < FORM_MAX_POINTS; i++) f->points[i].Init(0, 0), f->lengths[i] = 1.0f;
  return f;
}

// Appends a list holding a copy of f.
void AddList(CForm* f) {
  CLForm* list = Formes.InsertLast();
  list->Add(*f);
}

template <class Shape>
int Create(Shape shape) {
  CForm* f = NewForm();
  shape(f);
  AddList(f);
  delete f;
  return 0;
}

// The form cf of list clf, or null with the refusal when the workspace or the
// list is empty.
CForm* Addressed(int clf, int cf, const char* name, CLForm** in_list = nullptr) {
  if (!Formes.First) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  CLForm* list = Formes[clf];
  if (in_list) *in_list = list;
  if (!list->First) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  return list[0][cf];
}

bool PointOk(const CForm* f, int n, const char* name) {
  if (n >= 0 && n < f->count) return true;
  ScriptRefuseOverbounds(name, n, f->count);
  return false;
}

int Combine(int op, const char* name) {
  (void)name;
  if (!SelectedCF || !OldCF || SelectedCF == OldCF) return 0;
  if (op == 0) {
    Add(SelectedCF, OldCF);
  } else {
    BOOLEAN_ADD = op == 1 ? 1 : 0;
    Boolean(SelectedCF, OldCF);
  }
  AddList(&Result);
  return 0;
}

int GetPoint(CForm* f, Variable* a, int at, int vec, const char* name) {
  if (!f || !PointOk(f, ArgInt(a, at), name)) return 0;
  float* v = ArgVector(a, vec, name);
  if (!v) return 0;
  v[0] = f->points[ArgInt(a, at)].x, v[1] = f->points[ArgInt(a, at)].y, v[2] = 0;
  return 0;
}

float GetLength(CForm* f, Variable* a, const char* name) {
  return f && PointOk(f, ArgInt(a, 0), name) ? f->lengths[ArgInt(a, 0)] : 0.0f;
}

bool InList(const CLForm* list, const CForm* f) {
  for (const CElement<CForm>* e = list->First; e; e = e->next)
    if (&e->data == f) return true;
  return false;
}

void LogForms(const char* what) {
  char line[256];
  snprintf(line, sizeof line, "%s: %s", kForms, what);
  Logg("script", line);
}

// A bounded reader of the backup's bytes.
struct Reader {
  const unsigned char* p;
  long long left;
  bool Take(void* dst, long long n) {
    if (n < 0 || n > left) return false;
    if (dst) memcpy(dst, p, (size_t)n);
    p += n;
    left -= n;
    return true;
  }
  bool Int(int* v) { return Take(v, 4); }
};

bool PutAll(FILE* f, const void* data, size_t n) { return !n || fwrite(data, 1, n, f) == n; }

}  // namespace

void SetAmplitude(float a) { AMPLITUDE = a; }
void SetPeriod(float p) { PERIOD = p; }
void SetAmplitude2(float a) { AMPLITUDE2 = a; }
void SetPeriod2(float p) { PERIOD2 = p; }
void SetBase2(float b) { BASE2 = b; }

void FormsReset() {
  Formes.Free();
  FORM_MOVING = 0;
  SelectedNormal = -1;
  selected_vertex = 0;
  SELECTED_CLF = -1;
  EDIT_NORMALS = 0;
  decalx = decaly = 0;
  Zoom = 12;
  PARAM_DEF = 16;
  PARAM_MISC = 4;
  PARAM_RAYON = 4.0f;
  SelectedCF = nullptr;
  OldCF = nullptr;
  for (int i = 0; i < FORM_PROFILE; i++) HEIGHTS[i] = HEIGHTS2[i] = 0;
}

bool FormsParse(const unsigned char* data, long long size, char* image, CList<CLForm>* out) {
  // The whole file is checked before anything is kept.
  for (int pass = 0; pass < 2; pass++) {
    Reader r{data, size};
    char name[FORM_IMAGE_NAME_SIZE];
    int lists = 0;
    if (!r.Take(name, FORM_IMAGE_NAME_SIZE) || !r.Int(&lists) || lists < 0 || lists > FORM_MAX_POINTS) return false;
    for (int l = 0; l < lists; l++) {
      int forms = 0;
      if (!r.Int(&forms) || forms < 0 || forms > FORM_MAX_POINTS) return false;
      CLForm* list = pass ? out->InsertLast() : nullptr;
      for (int k = 0; k < forms; k++) {
        int tag = 0, n = 0, reserved = 0;
        float pos[2];
        if (!r.Int(&tag) || !r.Int(&n) || !r.Int(&reserved) || !r.Take(pos, 8) || !r.Int(&reserved)) return false;
        if (n < 0 || n > FORM_MAX_POINTS || r.left < 12LL * n) return false;
        if (!pass) {
          r.Take(nullptr, 12LL * n);
          continue;
        }
        CForm* f = NewForm();
        f->open = tag, f->count = n, f->tag = reserved;
        f->translation.Init(pos[0], pos[1]);
        r.Take(f->points, 8LL * n);
        r.Take(f->lengths, 4LL * n);
        list->Add(*f);
        delete f;
      }
    }
    if (pass) {
      memcpy(image, name, FORM_IMAGE_NAME_SIZE);
      image[FORM_IMAGE_NAME_SIZE - 1] = 0;
    }
  }
  return true;
}

int script_form_param_get_def(Variable*) { return PARAM_DEF; }
int script_form_param_set_def(Variable* a) {
  PARAM_DEF = ArgInt(a, 0);
  return 0;
}
int script_form_param_get_misc(Variable*) { return PARAM_MISC; }
int script_form_param_set_misc(Variable* a) {
  PARAM_MISC = ArgInt(a, 0);
  return 0;
}
int script_form_param_get_rayon(Variable*) {
  const float r = PARAM_RAYON;
  return r > -2147483648.0f && r < 2147483647.0f ? (int)r : 0;
}
int script_form_param_set_rayon(Variable* a) {
  PARAM_RAYON = (float)ArgInt(a, 0);
  return 0;
}

int script_form_create_circle(Variable*) {
  return Create([](CForm* f) { f->circle(PARAM_RAYON, PARAM_DEF); });
}
int script_form_create_quad(Variable*) {
  return Create([](CForm* f) { f->quad(PARAM_RAYON, PARAM_RAYON); });
}
int script_form_create_spiral(Variable*) {
  return Create([](CForm* f) { f->spiral(PARAM_DEF, PARAM_MISC, PARAM_RAYON); });
}
int script_form_create_copy(Variable*) {
  if (!SelectedCF) return 0;
  return Create([](CForm* f) {
    f->copy(SelectedCF);
    for (int i = 0; i < f->count; i++) f->lengths[i] = 1.0f;
  });
}
int script_form_create_tri(Variable*) {
  return Create([](CForm* f) { f->tri(PARAM_RAYON); });
}
int script_form_subdivise(Variable*) {
  if (!SelectedCF) return 0;
  return Create([](CForm* f) {
    f->subdivise(SelectedCF);
    f->open = SelectedCF->open;
  });
}

int script_forms_add(Variable*) { return Combine(0, "formsAdd"); }
int script_forms_merge(Variable*) { return Combine(1, "formsMerge"); }
int script_forms_subtract(Variable*) { return Combine(2, "formsSubtract"); }

int script_form_tag(Variable*) {
  if (SelectedCF) SelectedCF->open = SelectedCF->open == 0 ? 1 : 0;
  return 0;
}
int script_form_invert(Variable*) {
  if (SelectedCF) SelectedCF->reverse();
  return 0;
}

int script_form_nb_clforms(Variable*) { return Formes.Count(); }
int script_form_nb_forms_in_clform(Variable* a) {
  if (!Formes.First) {
    ScriptRefuse("formGetFormNumber", kScriptNotInitialized);
    return 0;
  }
  return Formes[ArgInt(a, 0)]->Count();
}

int script_form_func7(Variable*) {
  const int n = Formes.Count();
  Formes.InsertLast();
  return n;
}

int script_form_func6(Variable* a) {
  if (!Formes.First) {
    ScriptRefuse("formNewFormFromIndex", kScriptNotInitialized);
    return 0;
  }
  CLForm* list = Formes[ArgInt(a, 0)];
  const int n = list->Count();
  CForm* f = NewForm();
  list->Add(*f);
  delete f;
  return n;
}

int script_form_delete(Variable* a) {
  const int n = ArgInt(a, 0);
  if (!Formes.First || n >= Formes.Count()) return 0;
  CLForm* list = Formes[n];
  if (SelectedCF && InList(list, SelectedCF)) SelectedCF = nullptr;
  if (OldCF && InList(list, OldCF)) OldCF = nullptr;
  Formes.Del(n);
  return 0;
}

int script_form_func1(Variable* a) {
  CForm* f = Addressed(ArgInt(a, 0), ArgInt(a, 1), "formDelPointFromIndex");
  if (!f || !PointOk(f, ArgInt(a, 2), "formDelPointFromIndex")) return 0;
  if (f->count >= 2) f->del(ArgInt(a, 2));
  return 0;
}
int script_form_func2(Variable* a) {
  return GetPoint(Addressed(ArgInt(a, 0), ArgInt(a, 1), "formGetPointFromIndex"), a, 2, 3, "formGetPointFromIndex");
}
int script_form_func3(Variable* a) {
  const char* name = "formSetPointFromIndex";
  CForm* f = Addressed(ArgInt(a, 0), ArgInt(a, 1), name);
  if (!f || !PointOk(f, ArgInt(a, 2), name)) return 0;
  const float* v = ArgVector(a, 3, name);
  if (v) f->points[ArgInt(a, 2)].Init(v[0], v[1]);
  return 0;
}
int script_form_func4(Variable* a) {
  const char* name = "formSetNumberOfPointsFromIndex";
  CForm* f = Addressed(ArgInt(a, 0), ArgInt(a, 1), name);
  const int nb = ArgInt(a, 2);
  if (!f) return 0;
  if (nb < 0 || nb > FORM_MAX_POINTS) {
    ScriptRefuseOverbounds(name, nb, FORM_MAX_POINTS + 1);
    return 0;
  }
  // Uncovered points start at the origin with length 1.
  for (int i = f->count; i < nb; i++) f->points[i].Init(0, 0), f->lengths[i] = 1.0f;
  f->count = nb;
  return 0;
}
int script_form_func5(Variable* a) {
  CForm* f = Addressed(ArgInt(a, 0), ArgInt(a, 1), "formSetTagFormFromIndex");
  if (f) f->open = ArgInt(a, 2);
  return 0;
}

int script_form_select(Variable* a) {
  if (!Formes.First) return 0;
  CLForm* list = Formes[ArgInt(a, 0)];
  OldCF = SelectedCF;
  SelectedCF = list->First ? (*list)[ArgInt(a, 1)] : nullptr;
  return 0;
}
int script_selected_cf_num(Variable*) { return SELECTED_CLF; }

int script_form_selget_nb(Variable*) { return SelectedCF ? SelectedCF->count : 0; }
int script_form_selget_point(Variable* a) { return GetPoint(SelectedCF, a, 0, 1, "formSelectedGetPoint"); }
float script_form_selget_len(Variable* a) { return GetLength(SelectedCF, a, "formSelectedGetLen"); }
int script_form_selset_point(Variable* a) {
  if (SelectedCF && PointOk(SelectedCF, ArgInt(a, 0), "formSelectedSetPoint"))
    SelectedCF->points[ArgInt(a, 0)].Init(ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}
int script_form_selset_len(Variable* a) {
  if (SelectedCF && PointOk(SelectedCF, ArgInt(a, 0), "formSelectedSetLen"))
    SelectedCF->lengths[ArgInt(a, 0)] = ArgFloat(a, 1);
  return 0;
}
int script_form_oldget_nb(Variable*) { return OldCF ? OldCF->count : 0; }
int script_form_oldget_point(Variable* a) { return GetPoint(OldCF, a, 0, 1, "formOldGetPoint"); }
float script_form_oldget_len(Variable* a) { return GetLength(OldCF, a, "formOldGetLen"); }

int script_form_reset(Variable*) {
  FormsReset();
  return 0;
}

int script_form_setimage(Variable* a) {
  strncpy(str_image_filename, ArgText(a, 0), FORM_IMAGE_NAME_SIZE - 1);
  str_image_filename[FORM_IMAGE_NAME_SIZE - 1] = 0;
  return 0;
}
int script_form_getimage(Variable* a) {
  ArgWriteText(a, 0, str_image_filename, "getFormImageFile");
  return 0;
}

int script_form_backup(Variable*) {
  CFileReplace out;
  if (!ScriptReplaceFile("formsBackup", SCRIPT_ROOT_USER, kForms, &out)) return 0;
  FILE* f = out.File();
  bool ok = PutAll(f, str_image_filename, FORM_IMAGE_NAME_SIZE);
  const int lists = Formes.Count();
  ok = ok && PutAll(f, &lists, 4);
  for (CElement<CLForm>* l = Formes.First; ok && l; l = l->next) {
    const int forms = l->data.Count();
    ok = PutAll(f, &forms, 4);
    for (CElement<CForm>* e = l->data.First; ok && e; e = e->next) {
      const CForm& c = e->data;
      const int n = c.count < 0 ? 0 : c.count > FORM_MAX_POINTS ? FORM_MAX_POINTS : c.count;
      const float pos[2] = {c.translation.x, c.translation.y};
      ok = PutAll(f, &c.open, 4) && PutAll(f, &n, 4) && PutAll(f, &c.tag, 4) && PutAll(f, pos, 8) &&
           PutAll(f, &c.tag, 4) && PutAll(f, c.points, 8 * (size_t)n) && PutAll(f, c.lengths, 4 * (size_t)n);
    }
  }
  if (!ok) {
    out.Abort();
    LogForms("not written");
    return 0;
  }
  if (!out.Commit()) LogForms("not written");
  return 0;
}

int script_form_restore(Variable*) {
  long long size = 0;
  FILE* f = ScriptOpenFile("formsRestore", SCRIPT_ROOT_USER, kForms, &size);
  if (!f) return 0;
  // No file of counts within 4096 is larger.
  const long long most = 1028 + 4 + 4096LL * (4 + 4096LL * (24 + 12LL * FORM_MAX_POINTS));
  std::vector<unsigned char> bytes;
  bool read = size >= 0 && size <= most;
  if (read) {
    try {
      bytes.resize((size_t)size);
      read = !size || fread(bytes.data(), 1, (size_t)size, f) == (size_t)size;
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  fclose(f);
  if (!read || !FormsParse(bytes.data(), size, str_image_filename, &Formes)) LogForms("damaged, nothing restored");
  return 0;
}
