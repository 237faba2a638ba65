// The live texts of "Informations" and the selection report of "Contextual
// Informations": counts, selection, memory and renderer figures, and the number
// forms they are printed in.
#include "editor/menus/menus.h"
#include "editor/menus/paneltexts.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: snprintf(), vsnprintf()
#include <string.h>  // Required for: strlen()

#include <thread>  // Required for: std::thread::hardware_concurrency()

#include "editor/state/extra_overlays.h"  // Required for: str_flyvertices
#include "editor/state/extra_texts.h"     // Required for: Cursor3D, the status and play-time hooks
#include "editor/state/extra_viewport.h"  // Required for: FACE_NT, FACE_NT2
#include "editor/text/editinput.h"        // Required for: TabKeys
#include "foundation/globals.h"           // Required for: ANIM, Camera, Target, STENCILSHADOW_MANIA
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"  // Required for: Inches
#include "render/api.h"              // Required for: Render
#include "render/texture.h"          // Required for: CTextureAPI
#include "scene/qel.h"               // Required for: Scene, DRAWDYNAMICLIGHTS_NB
#include "modelling/bones/virtualground.h"  // Required for: y_virtual_ground, node_virtual_ground
#include "scene/savestate.h"         // Required for: TOGGLE_ADDED
#include "scene/secondaryscene.h"    // Required for: SCENES
#include "scene/selection.h"         // Required for: TOGGLE_SELECTION, WorldObjectSelected

int compteur_panel1 = 0, count_sbook = 0;
float FPS_ = 0;
int nCPU = -1;
char str_size_wh[COUNT_TEXT_SIZE];

namespace {

char s1countstr[COUNT_TEXT_SIZE], s2countstr[COUNT_TEXT_SIZE], s3countstr[COUNT_TEXT_SIZE];
char s4countstr[COUNT_TEXT_SIZE];

const char* Count3(char* out, int n) {
  if (n < 1000)
    snprintf(out, COUNT_TEXT_SIZE, "%d", n);
  else if (n <= 999999)
    snprintf(out, COUNT_TEXT_SIZE, "%3.1f K", n * 0.001);
  else
    snprintf(out, COUNT_TEXT_SIZE, "%3.2f M", n * 0.000001);
  return out;
}

// A bounded copy of a formatted text into a 512-byte live text.
void Set(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Set(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(out, PANEL_TEXT_SIZE, format, args);
  va_end(args);
}

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D** Table() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }
int TableCount() { return Clamped(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld); }

CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  return i >= 0 && i < TableCount() ? Table()[i] : nullptr;
}

int Vertices(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int Faces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }
int VertexCount(const CObject3D* o) { return o && o->nVertices > 0 ? o->nVertices : 0; }
int FaceCount(const CObject3D* o) { return o && o->nFaces > 0 ? o->nFaces : 0; }

// The renderer's texture of slot n, null when it holds none.
const CTextureAPI* RendererTexture(int n) {
  const CTextureAPIContainer* c = Render.textureContainer;
  if (!c || !c->slots || n < 0 || n >= TEXTURE_SLOTS) return nullptr;
  return c->slots[n];
}

bool TextureInvalid(const CObject3D* o) {
  for (int f = 0; f < Faces(o); f++)
    if (!RendererTexture(o->Faces[f].nT)) return true;
  return false;
}

// The report: appends only while it holds at most 4095 characters, and keeps
// room for the closing "\n...".
int sbookLength;
bool BookFull() { return sbookLength > SBOOK_LIMIT - 1; }
void Book(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Book(const char* format, ...) {
  if (BookFull()) return;
  const int room = SBOOK_SIZE - 4 - sbookLength;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(sbook + sbookLength, room, format, args);
  va_end(args);
  if (n > 0) sbookLength += n < room ? n : room - 1;
}

void Report(CObject3D* current) {
  sbook[0] = 0;
  sbookLength = 0;
  const int count = TableCount();
  CObject3D** table = Table();
  if (TOGGLE_SELECTION) {
    int selected = 0;
    for (int i = 0; i < count; i++) selected += table[i] && WorldObjectSelected[i] == 1;
    Book(TOGGLE_ADDED ? "Selection Additionnals: %d\n" : "Selection World: %d\n", selected);
    for (int i = 0; i < count && !BookFull(); i++) {
      const CObject3D* o = table[i];
      if (!o || WorldObjectSelected[i] != 1) continue;
      const int name = (int)sizeof o->Name;
      if (!TextureInvalid(o))
        Book("Name: %.*s <- %d\n", name, o->Name, i);
      else
        Book(TOGGLE_ADDED ? "Name: %.*s <- %d : TEXTURE INVALID\n" : "Name: %.*s <- %d TEXTURE INVALID\n", name,
             o->Name, i);
    }
  } else if (current) {
    const CObject3D* o = current;
    Book(TOGGLE_ADDED ? "Selected Added : %d\n" : "Selected World : %d\n", Scene.Focus);
    Book("Name: %.*s\n", (int)sizeof o->Name, o->Name);
    if (Scene.FacesMode) {
      Book("Faces Selection\n");
      Book("Faces list of %d\n", FaceCount(o));
      for (int f = 0; f < Faces(o) && !BookFull(); f++)
        if (o->Faces[f].tag2) Book("%d ", f);
    } else if (Scene.VertexTagsMode) {
      Book("Vertices Selection\n");
      Book("Vertices list of %d\n", VertexCount(o));
      if (TabKeys[329]) Book("On the fly: %.*s\n", (int)sizeof str_flyvertices, str_flyvertices);
      Book("Already selected :\n");
      for (int v = 0; v < Vertices(o) && !BookFull(); v++)
        if (o->Vertices[v].tag) Book("%d ", v);
    } else {
      if (const CObject3D* lod = o->child) {
        Book("Object with L.O.D.\n");
        Book("Vertices: %d\n", VertexCount(lod));
        Book("Faces: %d\n", FaceCount(lod));
      }
      Book("Coo: %3.3f %3.3f %3.3f\n", o->Coo.x, o->Coo.y, o->Coo.z);
      Book("Rot: %3.3f %3.3f %3.3f\n", o->Rot.x, o->Rot.y, o->Rot.z);
      bool used[SCENE_SLOTS] = {}, env[SCENE_SLOTS] = {};
      for (int f = 0; f < Faces(o); f++) {
        const CFace& face = o->Faces[f];
        if (face.nT >= 0 && face.nT < SCENE_SLOTS) used[face.nT] = true;
        if (face.nT2 >= 0 && face.nT2 < SCENE_SLOTS) env[face.nT2] = true;
      }
      Book("Textures: ");
      for (int n = 0; n < SCENE_SLOTS; n++)
        if (used[n]) Book("%d  ", n);
      Book("\n");
      if (o->Env) {
        Book("Envmaps: ");
        for (int n = 0; n < SCENE_SLOTS; n++)
          if (env[n]) Book("%d  ", n);
        Book("\n");
      }
    }
  }
  if (sbookLength > SBOOK_LIMIT) snprintf(sbook + sbookLength, SBOOK_SIZE - sbookLength, "\n...");
}

// Bytes of the renderer's own textures outside the scene's ranges.
double RendererTextureBytes() {
  double sum = 0;
  for (int n = 896; n < TEXTURE_SLOTS; n++) {
    if ((n >= 1120 && n <= 1567) || (n >= 2048 && n <= 3391)) continue;
    const CTextureAPI* t = RendererTexture(n);
    if (!t || t->shared) continue;
    if (!t->mipmap) {
      sum += (double)t->width * t->height * 4;
      continue;
    }
    for (int k = 0; k <= 5; k++) sum += (double)(t->width >> k) * (t->height >> k) * 4;
  }
  return sum;
}

void Memory(const char* name, double bytes, char* out, int size) {
  if (bytes <= 104857)
    snprintf(out, size, "%s: %3.2fKo", name, bytes / 1024.0);
  else if (bytes <= 107374182)
    snprintf(out, size, "%s: %3.2fMo", name, bytes / 1048576.0);
  else
    snprintf(out, size, "%s: %3.2fGo", name, bytes / 1073741824.0);
}

struct Unit {
  double value;
  const char* unit;
};
Unit Mebi(double bytes) {
  const double m = bytes / 1048576.0;
  return m > 1024 ? Unit{m / 1024, "Go"} : Unit{m, "Mo"};
}

void MemoryTexts() {
  double ram = Scene.GetTexturesUsage(1), vram = Scene.GetTexturesUsage(0);
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  Scene.GetObjectsUsage(a, b, c, d, e, f);
  for (int s = 0; s < SECONDARY_SCENES; s++) {
    QEL* q = SCENES[s] ? SCENES[s]->scene : nullptr;
    if (!q) continue;
    ram += q->GetTexturesUsage(1);
    vram += q->GetTexturesUsage(0);
    q->GetObjectsUsage(a, b, c, d, e, f);
  }
  vram += RendererTextureBytes();
  if (nCPU < 0) nCPU = (int)std::thread::hardware_concurrency();
  FPS_ = FPS_ * 0.3f + Render.fps * 0.7f;
  char r[128], v[128], vb[128];
  Memory("RAM", ram, r, sizeof r);
  Memory("VRAM", vram, v, sizeof v);
  Memory("VBs", (float)(c + d), vb, sizeof vb);
  Set(PANEL1_txt3, "%s %s %s", r, v, vb);
  const Unit w = Mebi(a), ad = Mebi(b), l = Mebi(e);
  Set(PANEL1_txt31, "World: %.2f%s Added: %.2f%s LODs: %.2f%s", w.value, w.unit, ad.value, ad.unit, l.value, l.unit);
}

const char* ShadowQuality() {
  switch (STENCILSHADOW_MANIA) {
    case 0: return "No Shadows";
    case 1: return "Simple Shadows";
    case 2: return "Multiple Shadows";
  }
  return "";
}

void ShadowText() {
  static const char* const methods[] = {"Edges Stencil", "Shadow Mapping", "Full Shadow Maps", "Soft Shadows"};
  const int m = Scene.shadowsMethod;
  if (m < 0 || m > 3) return;
  Set(PANEL1_txt2, "%s / %s%s", ShadowQuality(), methods[m], Scene.ImpostorsOn ? "" : " / No Imps");
}

void Totals() {
  long long sv = 0, sf = 0, lv = 0, lf = 0;
  int mv = 0, mf = 0, lmv = 0, lmf = 0;
  for (int i = 0; i < Clamped(Scene.nbWorld); i++) {
    const CObject3D* o = Scene.World[i];
    if (!o) continue;
    const int v = VertexCount(o), f = FaceCount(o);
    sv += v, sf += f;
    if (v > mv) mv = v;
    if (f > mf) mf = f;
    if (const CObject3D* lod = o->child) {
      const int v2 = VertexCount(lod), f2 = FaceCount(lod);
      lv += v2, lf += f2;
      if (v2 > lmv) lmv = v2;
      if (f2 > lmf) lmf = f2;
    }
  }
  if (sv > 0) {
    Set(PANEL1_wo, "Vertices: (%lld/%lld) (max:%d/%d)", sv, lv, mv, lmv);
    Set(PANEL1_wof, "Faces: (%lld/%lld) (max:%d/%d)", sf, lf, mf, lmf);
  } else {
    Set(PANEL1_wo, "Vertices: %lld (max:%d)", sv, mv);
    Set(PANEL1_wof, "Faces: %lld (max:%d)", sf, mf);
  }
  long long ov = 0, of = 0, fv = 0, ff = 0;
  int amv = 0, amf = 0;
  const int added = Clamped(Scene.nbAdded);
  for (int i = 0; i < added; i++) {
    const CObject3D* o = Scene.Added[i];
    if (!o) continue;
    const int v = VertexCount(o), f = FaceCount(o);
    ov += v, of += f;
    if (v > amv) amv = v;
    if (f > amf) amf = f;
    const CObject3D* shown = o->Impostor >= 0 && o->Impostor < added && Scene.Added[o->Impostor]
                                 ? Scene.Added[o->Impostor]
                                 : o;
    fv += VertexCount(shown), ff += FaceCount(shown);
  }
  Set(PANEL1_woadd, "Vertices: %lld (full): %lld (max:%d)", ov, fv, amv);
  Set(PANEL1_woaddf, "Faces: %lld (full): %lld (max:%d)", of, ff, amf);
}

void CursorTexts(const CObject3D* o) {
  const CVector c = Cursor3D;
  int selected = 0;
  CVector lo{0, 0, 0}, hi{0, 0, 0};
  if (o && Scene.VertexTagsMode)
    for (int v = 0; v < Vertices(o); v++) {
      if (!o->Vertices[v].tag) continue;
      const CVector& p = o->Vertices[v].Stok;
      if (!selected++) lo = hi = p;
      lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
      hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
    }
  if (selected > 0) {
    const CVector e{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
    Set(PANEL1_txt616, "%3.2f,%3.2f,%3.2f/%3.6f", c.x, c.y, c.z, e.Norme());
  } else {
    Set(PANEL1_txt616, "%3.2f,%3.2f,%3.2f", c.x, c.y, c.z);
  }
  if (o)
    Set(PANEL1_txt5, "Curs: %3.2f,%3.2f,%3.2f at %s", c.x - o->Coo.x, c.y - o->Coo.y, c.z - o->Coo.z, PANEL1_txt616);
  else
    Set(PANEL1_txt5, "Curs: %s", PANEL1_txt616);
}

void FullUpdate() {
  CObject3D* current = CurrentObject();
  if (++count_sbook >= 8) {
    count_sbook = 0;
    Report(current);
  }
  if (DRAWDYNAMICLIGHTS_NB >= 1)
    Set(PANEL1_nblm, "Lights:%d+%d/%d", Render.lightCount, DRAWDYNAMICLIGHTSSHADOWS_NB, DRAWDYNAMICLIGHTS_NB);
  else
    Set(PANEL1_nblm, "Lights:%d", Render.lightCount);
  Set(PANEL1_nbwo, "Objects:%d  Added:%d  %s Clones:%d", Scene.nbWorld, Scene.nbAdded, PANEL1_nblm, Scene.nbClones);

  int textures = 0, bumps = 0, bumps32 = 0;
  for (int n = 0; n < SCENE_SLOTS; n++) {
    textures += Scene.Textures[n].Present != 0;
    if (!Scene.BumpMaps[n].Present) continue;
    bumps++;
    bumps32 += Scene.BumpMaps[n].Width > 32 && Scene.BumpMaps[n].Height > 32;
  }
  Set(PANEL1_nbtex, "Vegetals:%d  Textures:%d  Bumps:%d/%d", Scene.nbVegetals, textures, bumps32, bumps);

  if (!current) {
    Set(PANEL1_inforenderer, "None");
  } else if (PANEL1_nodetree[0]) {
    Set(PANEL1_inforenderer, "%s", PANEL1_nodetree);
    PANEL1_nodetree[0] = 0;
  } else if (current->nKeys > 0) {
    Set(PANEL1_inforenderer, "Morph Key selected: %d of %d", current->CurrentKey, current->nKeys);
  } else {
    Set(PANEL1_inforenderer, "No Morph/Tree Object");
  }

  Set(PANEL1_position, "Coo: ...");
  Set(PANEL1_bounds, "Dim: ...");
  int faces = 0, vertices = 0;
  if (const CObject3D* o = current) {
    Set(PANEL1_position, "Coo: %3.3f %3.3f %3.3f", o->Coo.x, o->Coo.y, o->Coo.z);
    CVector lo{0, 0, 0}, hi{0, 0, 0};
    for (int v = 0; v < Vertices(o); v++) {
      const CVector& p = o->Vertices[v].Stok;
      if (v == 0) lo = hi = p;
      lo.x = p.x < lo.x ? p.x : lo.x, lo.y = p.y < lo.y ? p.y : lo.y, lo.z = p.z < lo.z ? p.z : lo.z;
      hi.x = p.x > hi.x ? p.x : hi.x, hi.y = p.y > hi.y ? p.y : hi.y, hi.z = p.z > hi.z ? p.z : hi.z;
      vertices += o->Vertices[v].tag != 0;
    }
    Set(PANEL1_bounds, "Dim: %3.2f %3.2f %3.2f", hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    for (int f = 0; f < Faces(o); f++) faces += o->Faces[f].tag2 != 0;
    if (!TOGGLE_ADDED)
      Set(PANEL1_obj, "Selected object: (nv=%d,nf=%d)", VertexCount(o), FaceCount(o));
    else if (o->child)
      Set(PANEL1_obj, "Selected object added: (%d,%d/%d)", VertexCount(o), FaceCount(o), FaceCount(o->child));
    else
      Set(PANEL1_obj, "Selected object added: (%d,%d)", VertexCount(o), FaceCount(o));
  }
  Set(PANEL1_posbound, "%s   %s", PANEL1_position, PANEL1_bounds);
  Set(PANEL1_nbfacesselected, "Selected Faces:%d  Vertices:%d", faces, vertices);
  Set(PANEL1_selected, "Selected:(%d) Old:(%d) Scene:%d %d %d %d", Scene.Focus, Scene.FocusOld, Scene.SceneID,
      Scene.SuperRendu, Scene.LightTool, Scene.MappingDisplay);

  if (!TOGGLE_SELECTION) {
    Set(PANEL1_sels, "No Multiple Selection");
  } else {
    int selected = 0;
    for (int i = 0; i < TableCount(); i++) selected += Table()[i] && WorldObjectSelected[i] == 1;
    Set(PANEL1_sels, TOGGLE_ADDED ? "%d Added Selected" : "%d World Selected", selected);
  }
  Set(PANEL1_twice, "%s - %s", PANEL1_inforenderer, PANEL1_sels);

  Totals();
  Set(PANEL1_macro, "%s", PanelStatusLineHook ? PanelStatusLineHook() : "");
  CVector view{Target.x - Camera.x, Target.y - Camera.y, Target.z - Camera.z};
  view.Normalise();
  Set(PANEL1_txt617, "Target View: %3.3f %3.3f %3.3f", view.x, view.y, view.z);
  Set(PANEL1_txt1, "V:%s F:%s/%s VBs:%s", s1convert(Render.statVertices), s2convert(Render.statTriangles),
      s3convert(Render.statIndexTriangles - Render.statTriangles), s4convert(Render.statDraws));
  ShadowText();
  MemoryTexts();
  Set(PANEL1_txtSC, "Screen width:%d height:%d Inches:%3.3f", Render.width, Render.height, Inches);
  CursorTexts(current);
  Set(PANEL1_txt5b, "Virtual: Y=%3.1f/%3.1f,%3.1f,%3.1f Textures: %d/%d", y_virtual_ground, node_virtual_ground.x,
      node_virtual_ground.y, node_virtual_ground.z, FACE_NT, FACE_NT2);
}

}  // namespace

const char* s1convert(int n) { return Count3(s1countstr, n); }
const char* s2convert(int n) { return Count3(s2countstr, n); }
const char* s3convert(int n) { return Count3(s3countstr, n); }
const char* s4convert(int n) {
  if (n <= 9999)
    snprintf(s4countstr, COUNT_TEXT_SIZE, "%d", n);
  else
    snprintf(s4countstr, COUNT_TEXT_SIZE, "%3.3f K", n * 0.001);
  return s4countstr;
}

const char* strsize(int width, int height) {
  const double pixels = (double)width * height, bytes = pixels * 4;
  if (pixels < 256)
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.1f o", bytes);
  else if (pixels <= 262143)
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.1f Ko", bytes / 1024);
  else if (bytes >= 1073741824.0)
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.1f Go", bytes / 1073741824.0);
  else
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.1f Mo", bytes / 1048576.0);
  return str_size_wh;
}

const char* strsize(double bytes) {
  if (bytes < 1024)
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.1fo", bytes);
  else if (bytes < 1048576.0)
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.0fKo", bytes / 1024);
  else if (bytes >= 1073741824.0)
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.0fGo", bytes / 1073741824.0);
  else
    snprintf(str_size_wh, COUNT_TEXT_SIZE, "%3.0fMo", bytes / 1048576.0);
  return str_size_wh;
}

void ManagePanel1() {
  if (++compteur_panel1 >= 5) {
    compteur_panel1 = 0;
    FullUpdate();
  }
  Set(PANEL1_txt4, "Theta=%3.1f Phi=%3.1f Z=%3.1f", (Scene.CamXDep & 4095) * 0.087890625,
      (Scene.CamYDep & 4095) * 0.087890625, Scene.CamZoom);
  if (ANIM == 1) {
    const float ms = PanelPlayTimeHook ? PanelPlayTimeHook() : 0;
    Set(PANEL1_txt55, "FPS:%.0f Threads:%d Spent:%5.1fs Distance:%3.1f", FPS_, nCPU, ms * 0.001, Render.focal);
  } else {
    Set(PANEL1_txt55, "FPS:%.0f Threads:%d Distance:%3.1f", FPS_, nCPU, Render.focal);
  }
}
