// The form view: pointer picking, the interactive editor step, the edit mode,
// the point and shape edits, and the drawing of forms and the grid.
#include <math.h>  // Required for: fabsf()

#include <initializer_list>

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse, Bouton, TabKeys, RENDERX, RENDERY
#include "foundation/matrix.h"
#include "render/api.h"  // Required for: Render
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/modelling/forms.h"

float decalx = 0, decaly = 0, Zoom = 12;
unsigned char EDIT_FORM = 0;
int FORM_MOVING = 0;
CVector2 Pointed = {{0}, {0}}, Ref = {{0}, {0}};
int selected_vertex = 0, SelectedNormal = -1, EDIT_NORMALS = 0;
int DRAWPOINTSFORMS = 1, DRAWNORMALSFORMS = 1, DRAWPOINTSFORMS2 = 1;
float FORMS_R = 1, FORMS_G = 1, FORMS_B = 1;

namespace {

enum { kUpArrow = 256, kDownArrow = 257, kNoTexture = 1023 };

CVector2 FormCoordinates(const CVector& v) {
  const float cx = -decalx, cy = -decaly;
  CVector2 p;
  p.Init((v.x - cx) * Zoom - decalx, (v.y - cy) * Zoom - decaly);
  return p;
}

CVector2 PointerInView() {
  return FormCoordinates(Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY));
}

void EndEdit(int open) {
  EDIT_FORM = 0;
  SelectedCF->open = open;
  for (int i = 0; i < SelectedCF->count; i++) SelectedCF->lengths[i] = 1.0f;
}

// Appends p to the selected form: false, with Overbounds on name when full.
bool Append(const CVector2& p, const char* name) {
  CForm* f = SelectedCF;
  if (f->count < 0 || f->count >= FORM_MAX_POINTS) {
    if (name) ScriptRefuseOverbounds(name, f->count, FORM_MAX_POINTS);
    return false;
  }
  f->points[f->count] = p;
  f->lengths[f->count] = 1.0f;
  f->count++;
  return true;
}

void Line(float x1, float y1, float x2, float y2, float r, float g, float b) {
  Render.Line(CVector{x1, y1, 0}, CVector{x2, y2, 0}, r, g, b);
}

void ViewStates() {
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  CMatrix view;
  view.Id();
  view.Translation(decalx, decaly, Zoom);
  Render.LoadViewMatrix(view);
  Render.LoadWorldMatrixId();
  Render.SetParams(1, 0);
  Render.SetTexture(kNoTexture);
}

void DrawForm(CForm* f) {
  CMatrix w;
  w.Id();
  w.Translation(f->translation.x, f->translation.y, 0);
  Render.LoadWorldMatrix(w);
  const int n = f->count < 0 ? 0 : f->count > FORM_MAX_POINTS ? FORM_MAX_POINTS : f->count;
  const bool selected = f == SelectedCF, previous = f == OldCF;
  if (DRAWPOINTSFORMS)
    for (int i = 0; i < n; i++) {
      const CVector p{f->points[i].x, f->points[i].y, 0};
      if (!selected) FormDrawPoint(p, 0, 0, 0);
      else if (i == selected_vertex) FormDrawPoint(p, 1, 0, 0);
      else FormDrawPoint(p, 0, 0, 1);
    }
  const int segments = f->open == 1 ? n - 1 : n;
  for (int i = 0; i < segments; i++) {
    const CVector2& a = f->points[i];
    const CVector2& b = f->points[(i + 1) % n];
    if (selected) {
      if (DRAWPOINTSFORMS2)
        for (float d : {0.02f / Zoom, 0.01f / Zoom}) {
          Line(a.x + d, a.y, b.x + d, b.y, 0, 0, 0);
          Line(a.x, a.y + d, b.x, b.y + d, 0, 0, 0);
          Line(a.x - d, a.y, b.x - d, b.y, 0, 0, 0);
          Line(a.x, a.y - d, b.x, b.y - d, 0, 0, 0);
        }
      if (DRAWPOINTSFORMS2) Line(a.x, a.y, b.x, b.y, 0, 0, 0);
      Line(a.x, a.y, b.x, b.y, FORMS_R, FORMS_G, FORMS_B);
    } else if (previous) {
      Line(a.x, a.y, b.x, b.y, 1, 0, 1);
    } else {
      Line(a.x, a.y, b.x, b.y, 0, 1, 1);
    }
    if (DRAWNORMALSFORMS) {
      CVector nrm{b.y - a.y, a.x - b.x, 0};
      nrm.Normalise();
      const CVector m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
      Render.Line(m, m + nrm * f->lengths[i], 0, 0.5f, 0);
    }
  }
}

}  // namespace

int GetFormCloser(CForm* form) {
  const CVector2 P = PointerInView();
  Pointed = P;
  float best = 100000.0f;
  int result = -1, index = 0;
  for (CElement<CLForm>* l = Formes.First; l; l = l->next, index++)
    for (CElement<CForm>* e = l->data.First; e; e = e->next) {
      CForm* f = &e->data;
      if (form && f != form) continue;
      const int n = f->count < 0 ? 0 : f->count > FORM_MAX_POINTS ? FORM_MAX_POINTS : f->count;
      for (int i = 0; i < n; i++) {
        const float dx = f->translation.x + f->points[i].x - P.x, dy = f->translation.y + f->points[i].y - P.y;
        if (dx * dx + dy * dy < best) {
          best = dx * dx + dy * dy;
          Ref = f->points[i];
          SelectedCF = f;
          SELECTED_CLF = index;
          result = i;
        }
      }
    }
  return result;
}

void FormDrawPoint(CVector p, float r, float g, float b) {
  const float s = 0.1f;
  Line(p.x - s, p.y - s, p.x + s, p.y - s, r, g, b);
  Line(p.x + s, p.y - s, p.x + s, p.y + s, r, g, b);
  Line(p.x + s, p.y + s, p.x - s, p.y + s, r, g, b);
  Line(p.x - s, p.y + s, p.x - s, p.y - s, r, g, b);
}

int script_forms_setview(Variable* a) {
  decalx = ArgFloat(a, 0), decaly = ArgFloat(a, 1), Zoom = ArgFloat(a, 2);
  return 0;
}

int script_form_get_pointed(Variable* a) {
  float* v = ArgVector(a, 0, "formGetPointed");
  if (!v) return 0;
  const CVector2 p = FormCoordinates(Render.PickVecteur((float)xMouse, (float)yMouse));
  v[0] = p.x, v[1] = p.y, v[2] = 0;
  return 0;
}

int script_form_get_coo(Variable* a) {
  if (!SelectedCF) return 0;
  float* v = ArgVector(a, 0, "formGetCoo");
  if (v) v[0] = SelectedCF->translation.x, v[1] = SelectedCF->translation.y, v[2] = 0;
  return 0;
}

int script_form_getcloser(Variable*) { return GetFormCloser(SelectedCF); }
int script_form_getvertex(Variable*) { return selected_vertex; }
int script_edit_normals(Variable* a) {
  EDIT_NORMALS = ArgInt(a, 0);
  return 0;
}

int script_form_translate(Variable* a) {
  if (!SelectedCF) return 0;
  const int n = ArgInt(a, 0);
  if (n < 0 || n >= SelectedCF->count) {
    ScriptRefuseOverbounds("formTranslateVertex", n, SelectedCF->count);
    return 0;
  }
  SelectedCF->points[n].x += ArgFloat(a, 1);
  SelectedCF->points[n].y += ArgFloat(a, 2);
  return 0;
}

int script_forms_editadd(Variable* a) {
  if (!SelectedCF) return 0;
  CVector2 p;
  p.Init(ArgFloat(a, 0), ArgFloat(a, 1));
  Append(p, "formsEditAdd");
  return 0;
}

int script_form_scale(Variable* a) {
  if (SelectedCF) FORM_SCALE(SelectedCF, ArgFloat(a, 0), ArgFloat(a, 1));
  return 0;
}
int script_form_rotate(Variable* a) {
  if (SelectedCF) FORM_ROTATE(SelectedCF, ArgFloat(a, 0));
  return 0;
}

int script_form_startedit(Variable*) {
  OldCF = SelectedCF;
  CLForm* list = Formes.InsertLast();
  CForm* f = new CForm;
  for (int i = 0; i < FORM_MAX_POINTS; i++) f->points[i].Init(0, 0), f->lengths[i] = 1.0f;
  f->open = 1;
  SelectedCF = list->Add(*f);
  delete f;
  EDIT_FORM = 1;
  return 0;
}

int script_form_clear(Variable*) {
  if (!SelectedCF) return 0;
  SelectedCF->count = 0;
  SelectedCF->open = 1;
  SelectedCF->translation.Init(0, 0);
  return 0;
}

int script_form_endedit(Variable*) {
  if (EDIT_FORM && SelectedCF) EndEdit(1);
  return 0;
}
int script_form_endeditclose(Variable*) {
  if (EDIT_FORM && SelectedCF) EndEdit(0);
  return 0;
}

int script_form_shaper_editor(Variable*) {
  if (EDIT_NORMALS) {
    if (Bouton[0]) {
      const int s = GetFormCloser(SelectedCF);
      SelectedNormal = selected_vertex = s;
      Bouton[0] = 0;
    }
    CForm* f = SelectedCF;
    const bool point = f && SelectedNormal >= 0 && SelectedNormal < f->count;
    if (TabKeys[kUpArrow]) {
      TabKeys[kUpArrow] = 0;
      if (point) {
        float& len = f->lengths[SelectedNormal];
        len += 0.1f;
        if (!(len <= 5)) len = 5;
      }
    }
    if (TabKeys[kDownArrow]) {
      TabKeys[kDownArrow] = 0;
      if (point) {
        float& len = f->lengths[SelectedNormal];
        len -= 0.1f;
        if (len < 0) len = 0;
      }
    }
    return 0;
  }
  SelectedNormal = -1;
  if (Bouton[0] && !FORM_MOVING) {
    if (EDIT_FORM) {
      // Inert until a form is selected (formsReset in edit mode).
      if (!SelectedCF) return 0;
      const CVector2 P = PointerInView();
      CForm* f = SelectedCF;
      const bool far = f->count < 3 || fabsf(f->points[0].x - P.x) >= 0.01f * Zoom ||
                       fabsf(f->points[0].y - P.y) >= 0.01f * Zoom;
      if (far) {
        // A full form ignores the click.
        if (Append(P, nullptr)) Bouton[0] = 0;
      } else {
        EndEdit(0);
      }
    } else {
      OldCF = SelectedCF;
      selected_vertex = GetFormCloser(nullptr);
      FORM_MOVING = 1;
    }
  }
  if (Bouton[0] && FORM_MOVING && !EDIT_FORM && SelectedCF) {
    selected_vertex = GetFormCloser(SelectedCF);
    SelectedCF->translation.Init(Pointed.x - Ref.x, Pointed.y - Ref.y);
  }
  if (!Bouton[0] && FORM_MOVING) FORM_MOVING = 0;
  return 0;
}

int script_forms_draw(Variable* a) {
  ViewStates();
  if (!Formes.First) return 0;
  CLForm* list = Formes[ArgInt(a, 0)];
  for (CElement<CForm>* e = list->First; e; e = e->next) DrawForm(&e->data);
  return 0;
}

int script_form_draw(Variable* a) {
  ViewStates();
  if (!Formes.First) return 0;
  CLForm* list = Formes[ArgInt(a, 0)];
  if (list->First) DrawForm((*list)[ArgInt(a, 1)]);
  return 0;
}

int script_form_drawgrid(Variable*) {
  ViewStates();
  for (int i = -32; i <= 32; i++) {
    const float x = 1.5f * (float)i;
    Line(x, -48, x, 48, 0.2f, 0.2f, 0.2f);
    Line(-48, x, 48, x, 0.2f, 0.2f, 0.2f);
  }
  return 0;
}

int script_form_drawoption1(Variable* a) {
  DRAWNORMALSFORMS = ArgInt(a, 0);
  return 0;
}
int script_form_drawoption2(Variable* a) {
  DRAWPOINTSFORMS = ArgInt(a, 0);
  return 0;
}
int script_form_drawoption3(Variable* a) {
  DRAWPOINTSFORMS2 = ArgInt(a, 0);
  return 0;
}
