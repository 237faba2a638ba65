// The tessellating brush: while the left button is held, the vertices of the
// current object within the brush disc under the mouse move, weighted by the
// current brush image, and faces stretched too far are split. The settings are
// the panel's; the per-stroke marks (brush coordinates of the vertices, face
// perimeters) are side arrays of this file and of LengthBrushMania.
#include <math.h>    // Required for: sqrtf(), fabsf()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <algorithm>
#include <vector>

#include "editor/selection/picking.h"    // Required for: GetFaceObjectMouse()
#include "editor/state/banks.h"          // Required for: ReplicateAdded
#include "editor/state/extra_drawing.h"  // Required for: PREV_BRUSH_MANIA, LengthBrushMania
#include "editor/state/extra_mapper.h"
#include "editor/state/extra_modes.h"     // Required for: count_undo_brushmania
#include "editor/state/extra_viewport.h"  // Required for: FACE, Pointer
#include "editor/state/hooks_undo.h"      // Required for: BackupUndoThroughHook()
#include "editor/state/modes.h"           // Required for: BRUSH_MANIA
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, KeyDown, LastKeyDown, SIZE_FILEBAR_H_TMP
#include "editor/toolkit/fonte.h"         // Required for: font
#include "editor/tools/brushfilters.h"
#include "editor/tools/brushimages.h"
#include "editor/tools/tools.h"
#include "foundation/globals.h"  // Required for: Camera
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"  // Required for: PlainNormalsOf()
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "platform/duzod/input.h"     // Required for: KeyUp
#include "render/api.h"               // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"        // Required for: Scene
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

enum {
  KEY_TAB = 9,
  KEY_SPACE = 32,
  KEY_LSHIFT = 329,
  KEY_RSHIFT = 330,
  KEY_LCONTROL = 332,  // the shell puts Super there on Linux
  SLOT_WHITE = 1023,
  SLOT_DISC = 1026,
  SLOT_SOFT_DISC = 1027,
  SLOT_IMAGE = 1028,
  PREVIEW_FORMAT = 391,
  REPLICATE_FORMAT = 135,
  FEW_TOUCHED = 199,  // the preview splits the touched faces up to this many
  THUMB = 128,
};

// Brush coordinates (a, b) of every vertex of the object the last region pass
// marked, and of its preview.
std::vector<CVector2> coords, previewCoords;
// Entries of LengthBrushMania (whose frame may free it: then none).
int lengths = 0;
// The left button as the previous frame found it.
bool leftHeld = false;

bool Held(int k) { return TabKeys[k] != 0; }
bool HeldLetter(char c) { return Held(c) || Held(c - 'a' + 'A'); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

// The table entry of the current object, null when there is none.
CObject3D** CurrentSlot() {
  const int n = Scene.Focus;
  if (TOGGLE_ADDED) return n >= 0 && n < Count(Scene.nbAdded) && Scene.Added[n] ? &Scene.Added[n] : nullptr;
  return n >= 0 && n < Count(Scene.nbWorld) && Scene.World[n] ? &Scene.World[n] : nullptr;
}

bool Corners(const CObject3D* o, const CFace& f) {
  const unsigned n = (unsigned)o->nVertices;
  return (unsigned)f.v0 < n && (unsigned)f.v1 < n && (unsigned)f.v2 < n;
}

float Perimeter(const CObject3D* o, const CFace& f) {
  const CVector &a = o->Vertices[f.v0].Stok, &b = o->Vertices[f.v1].Stok, &c = o->Vertices[f.v2].Stok;
  return (b - a).Norme() + (c - b).Norme() + (a - c).Norme();
}

// LengthBrushMania with one entry a face of o; a new table is all "to measure".
float* Lengths(const CObject3D* o) {
  const int nf = o->nFaces > 0 ? o->nFaces : 0;
  if (!LengthBrushMania || lengths != nf) {
    free(LengthBrushMania);
    LengthBrushMania = static_cast<float*>(malloc(sizeof(float) * (size_t)(nf > 0 ? nf : 1)));
    lengths = LengthBrushMania ? nf : 0;
    for (int f = 0; f < lengths; ++f) LengthBrushMania[f] = -1.0f;
  }
  return LengthBrushMania;
}

void MarkLengths() {
  if (!LengthBrushMania) return;
  for (int f = 0; f < lengths; ++f) LengthBrushMania[f] = -1.0f;
}

// Keeps LengthBrushMania as the table t of n entries.
void TakeLengths(std::vector<float>& t) {
  free(LengthBrushMania);
  const size_t n = t.size();
  LengthBrushMania = static_cast<float*>(malloc(sizeof(float) * (n > 0 ? n : 1)));
  lengths = LengthBrushMania ? (int)n : 0;
  if (LengthBrushMania && n > 0) memcpy(LengthBrushMania, t.data(), sizeof(float) * n);
}

// The fade of a stroke after c frames of count: 1 down to 0, shaped by mode.
float Fade(int count, int c, int mode, bool inverse) {
  float f = count > 0 ? Clamp((float)(count - c) / (float)count, 0, 1) : 0.0f;
  if (mode == 2) f *= f;
  if (mode == 3) f = inverse ? 1.0f / (f > 0.1f ? f : 0.1f) : sqrtf(f);
  return f;
}

// The parameter keys of one frame.
void Keys() {
  if (KeyUp) LastKeyDown = 0;
  if (KeyDown) BRUSH_UPDATE_OBJ = 1;
  const int k = LastKeyDown;
  if (Held(KEY_LCONTROL)) {
    if (k == '*') FORCE_SLIDE_BRUSH += 0.002f;
    if (k == '/') FORCE_SLIDE_BRUSH -= 0.002f;
    if (k == '+') angle_brush_slide -= 4;
    if (k == '-') angle_brush_slide += 4;
    FORCE_SLIDE_BRUSH = Clamp(FORCE_SLIDE_BRUSH, 0, 0.2f);
  } else if (Held(KEY_SPACE)) {
    if (Held(KEY_LSHIFT)) FORCE_BRUSH = 0.2f;
    if (Held(KEY_RSHIFT)) FORCE_BRUSH = -0.2f;
  } else {
    if (k == '-' || k == '+') SCALE_BRUSH = Clamp(SCALE_BRUSH + (k == '+' ? 0.01f : -0.01f), 0.05f, 1);
    if (k == '/' || k == '*') FORCE_BRUSH = Clamp(FORCE_BRUSH + (k == '*' ? 0.002f : -0.002f), -0.2f, 0.2f);
  }
}

void NextImage(int step) {
  if (nBrushes <= 0) return;
  SelectBrush(((selectedBrushes + step) % nBrushes + nBrushes) % nBrushes);
}

// The thumbnail's place: below the scene-tab bar.
float ThumbTop() { return (float)SIZE_FILEBAR_H_TMP + 6; }

bool OnThumbnail(int x, int y) {
  const float top = ThumbTop();
  return x >= 6 && x < 6 + THUMB && y >= top && y < top + THUMB;
}

void Cursor(const CVector& screen) {
  Render.SetTexture(SLOT_DISC);
  Render.SetParams(6, 18);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 128);
  Render.SetParams(1, 0);
  Render.Quad(screen.x - THUMB / 2, screen.y - THUMB / 2, THUMB, THUMB, 0, 0, 1, 1, 1, 1, 0);
  Render.Flush();
}

// The brush frame of one pass: centre, mirrored centre, radius and axes.
struct Disc {
  CVector centre, mirror;
  bool mirrored;
  float R;
  CVector N, U, V;
};

// Vertex tags (0 inside the disc, 1 outside) and brush coordinates of every
// vertex of o from its world position; with outside, the tags there too.
void Region(CObject3D* o, const Disc& d, std::vector<CVector2>& ab, std::vector<unsigned char>* outside = nullptr) {
  const int nv = o->nVertices > 0 ? o->nVertices : 0;
  ab.resize((size_t)nv);
  if (outside) outside->resize((size_t)nv);
  const float R = d.R;
  for (int i = 0; i < nv; ++i) {
    CVertex& v = o->Vertices[i];
    const CVector D = d.centre - v.Calc;
    int tag = D.Norme() > R ? 1 : 0;
    CVector2 c;
    c.x = D.dot(d.U) / R;
    c.y = D.dot(d.V) / R;
    if (d.mirrored) {
      const CVector M = d.mirror - v.Calc;
      if (!(M.Norme() > R)) {
        CVector2 m;
        m.x = M.dot(d.U) / R;
        m.y = M.dot(d.V) / R;
        if (tag == 1) {
          tag = 0;
          c = m;
        } else {
          c = (c + m) * 0.5f;
        }
      }
    }
    // Unchanged tags are not written: most stay from frame to frame.
    if (v.tag != tag) v.tag = tag;
    if (outside) (*outside)[(size_t)i] = (unsigned char)tag;
    ab[(size_t)i] = c;
  }
}

// The faces the last FaceTags of the brushed object found touched, in order.
std::vector<int> touchedFaces;
// The vertex tags of the last region pass over the brushed object.
std::vector<unsigned char> outsideVertices;

// The normals of the touched faces and of the inside vertices (every face
// around an inside vertex is touched).
void RegionNormals(CObject3D* o) {
  std::vector<int> inside;
  for (int f : touchedFaces) {
    const CFace& F = o->Faces[f];
    for (int c : {F.v0, F.v1, F.v2})
      if (o->Vertices[c].tag == 0) inside.push_back(c);
  }
  std::sort(inside.begin(), inside.end());
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  PlainNormalsOf(o, touchedFaces.data(), (int)touchedFaces.size(), inside.data(), (int)inside.size());
}

// What one pass over the faces finds.
struct FacePass {
  int touched = 0;      // faces with an inside corner
  bool selected = false;  // some face is selected
  float S = 0;          // sum of the perimeters
};

// Face tags from the vertex tags (1 when all three corners are outside), read
// from outside when it holds them (a compact copy). With marks, the faces
// marked for measuring are measured and the perimeters summed. With touched,
// the touched faces are listed there.
FacePass FaceTags(CObject3D* o, float* marks = nullptr, std::vector<int>* touched = nullptr,
                  const std::vector<unsigned char>* outside = nullptr) {
  FacePass r;
  if (touched) touched->clear();
  const CVertex* V = o->Vertices;
  const unsigned char* out =
      outside && outside->size() == (size_t)(o->nVertices > 0 ? o->nVertices : 0) ? outside->data() : nullptr;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& F = o->Faces[f];
    r.selected |= F.tag2 != 0;
    if (!Corners(o, F)) {
      if (F.tag != 1) F.tag = 1;
      continue;
    }
    // Unchanged tags are not written: most stay from frame to frame.
    const bool all = out ? out[F.v0] && out[F.v1] && out[F.v2] : V[F.v0].tag && V[F.v1].tag && V[F.v2].tag;
    const int t = all ? 1 : 0;
    if (F.tag != t) F.tag = t;
    if (F.tag == 0) {
      ++r.touched;
      if (touched) touched->push_back(f);
    }
    if (!marks) continue;
    if (marks[f] < 0) marks[f] = Perimeter(o, F);
    r.S += marks[f];
  }
  return r;
}

// Only the selected faces are brushed when the object has some.
void KeepSelected(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& F = o->Faces[f];
    if (F.tag2 != 0 || !Corners(o, F)) continue;
    F.tag = 1;
    o->Vertices[F.v0].tag = o->Vertices[F.v1].tag = o->Vertices[F.v2].tag = 1;
  }
}

bool AllInside(const CObject3D* o, const CFace& F) {
  return Corners(o, F) && o->Vertices[F.v0].tag == 0 && o->Vertices[F.v1].tag == 0 && o->Vertices[F.v2].tag == 0;
}

void DrawReplicate() {
  CObject3D* r = ReplicateAdded;
  if (!r || r->nVertices <= 0 || r->nFaces <= 0) return;
  CMatrix M;
  M.Id();
  M.Scaling(SCALING_BRUSH);
  M.RotationDegre(ROTATION_BRUSH);
  M.Translation(Pointer);
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->CreateFrom2(r, REPLICATE_FORMAT);
  Render.LoadWorldMatrix(M);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.LoadWorldMatrixId();
  vb->Release();
  delete vb;
}

// The slide arrow on the disc; returns the slide direction.
CVector SlideArrow(const Disc& d) {
  CVector2 p[3];
  p[0].x = 0.2f, p[0].y = 0;
  p[1].x = -0.2f, p[1].y = 0;
  p[2].x = 0, p[2].y = 1;
  const float size = 0.1875f * (Pointer - Camera).Norme();
  CVector w[3];
  for (int k = 0; k < 3; ++k) {
    p[k].RotateDeg(angle_brush_slide);
    w[k] = Pointer + (d.U * p[k].x + d.V * p[k].y) * size;
  }
  Render.Tri_Flat(w[0], w[1], w[2], 0, 0.78f, 1);
  Render.Tri_Flat(w[0], w[2], w[1], 0, 0.78f, 1);
  CVector L = w[2] - Pointer;
  L.Normalise();
  return L;
}

// The preview's marks of one vertex: texture coordinates from its brush
// coordinates, colour red.
void MarkPreviewVertex(CVertex& v, const CVector2& c) {
  v.Map.x = 0.5f * c.x + 0.5f;
  v.Map.y = 0.5f * c.y + 0.5f;
  v.SetDiffuse(1, 0, 0, 1);
}

// The faces of o listed in faces (touched, corners inside) and their corners,
// both in o's order, with o's placement; with ab the vertices take their
// preview marks. Every other face of o has all its corners outside, so the
// preview drawn from this copy is the one a whole copy would give, and a large
// object is not copied for the few faces under the brush.
CObject3D* TouchedCopy(const CObject3D* o, const std::vector<int>& faces, const std::vector<CVector2>* ab) {
  std::vector<int> corners;
  corners.reserve(faces.size() * 3);
  for (int f : faces) {
    const CFace& F = o->Faces[f];
    corners.push_back(F.v0);
    corners.push_back(F.v1);
    corners.push_back(F.v2);
  }
  std::sort(corners.begin(), corners.end());
  corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
  CObject3D* p = new CObject3D;
  p->Init((int)corners.size(), (int)faces.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    CVertex& v = p->Vertices[i];
    v = o->Vertices[corners[i]];
    if (ab && (size_t)corners[i] < ab->size()) MarkPreviewVertex(v, (*ab)[(size_t)corners[i]]);
  }
  auto number = [&](int v) { return (int)(std::lower_bound(corners.begin(), corners.end(), v) - corners.begin()); };
  for (size_t j = 0; j < faces.size(); ++j) {
    CFace& F = p->Faces[j];
    F = o->Faces[faces[j]];
    F.v0 = number(F.v0);
    F.v1 = number(F.v1);
    F.v2 = number(F.v2);
    F.v[0] = p->Vertices + F.v0;
    F.v[1] = p->Vertices + F.v1;
    F.v[2] = p->Vertices + F.v2;
  }
  CopyObjectValues(p, o);
  return p;
}

// The preview of the brushed region, drawn; false when it has no inside vertex.
// An unsplit copy carries the object's world positions, tags and brush
// coordinates as this frame made them: they are the preview's own but where
// the slide filter changed the object's tags.
bool Preview(CObject3D* o, const FacePass& pass, const Disc& d, float s, CVector& slide) {
  const int touched = pass.touched;
  if (touched == 0) return false;  // no face has an inside corner
  const bool whole = touched > FEW_TOUCHED;
  const bool same = whole && !BRUSH_WITH_SLIDE;
  // Only the touched faces are copied (a plain region with its marks); a few
  // of them are split for the preview.
  CObject3D* p = TouchedCopy(o, touchedFaces, same ? &coords : nullptr);
  if (!whole) {
    CObject3D* split = p->TesselateSelected2(0);
    DeleteObject(p);
    p = split;
  }
  if (!p) return false;
  auto release = [&]() { DeleteObject(p); };
  if (s < 0) p->InverseOrientation();
  if (!whole) p->Calculate();
  bool inside = true;
  if (!same) {
    Region(p, d, previewCoords);
    inside = false;
    for (int f = 0; f < p->nFaces && !inside; ++f) {
      const CFace& F = p->Faces[f];
      inside = Corners(p, F) && (!p->Vertices[F.v0].tag || !p->Vertices[F.v1].tag || !p->Vertices[F.v2].tag);
    }
  }
  if (!inside) {
    release();
    return false;
  }
  if (!same)
    for (int i = 0; i < p->nVertices; ++i) MarkPreviewVertex(p->Vertices[i], previewCoords[(size_t)i]);
  if (!same) FaceTags(p);
  if (pass.selected) {
    KeepSelected(o);
    KeepSelected(p);
  }

  vb_brush = new CVertexBuffer;
  vb_brush->SetAPI(&Render);
  vb_brush->CreateFrom(p, 0, PREVIEW_FORMAT);
  Render.LoadWorldMatrixId();
  Render.SetTexture(SLOT_SOFT_DISC);
  Render.SetParams(4, 1);
  Render.SetParams(1, 17);
  Render.SetParams(11, 8);
  Render.SetParams(6, 1);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 128);
  if (vb_brush->vertex_count > 0) {
    Render.SetVertexBuffer(vb_brush);
    Render.DrawVertexBuffer();
  }
  Render.SetParams(11, 0);
  Cursor(Render.Project(Pointer));
  slide = CVector{0, 0, 0};
  if (BRUSH_WITH_SLIDE) slide = SlideArrow(d);
  if (BRUSH_WITH_REPLICATE) DrawReplicate();
  vb_brush->Release();
  delete vb_brush;
  vb_brush = nullptr;
  release();
  return true;
}

// A welded copy of o for the joined stroke (null when the weld fails), each
// vertex keeping the tag and brush coordinates of its source and each face
// the perimeter mark of its source (in lengthsOut).
CObject3D* Joined(CObject3D* o, const float* marks, std::vector<float>& lengthsOut) {
  const int nv = o->nVertices, nf = o->nFaces;
  o->SetMappingFacesFromVertices();
  // The weld moves records around; the sources' indices ride along in tag2
  // (vertices) and nL (faces), which are put back afterwards.
  std::vector<int> tags((size_t)nv), tag2s((size_t)nv), nLs((size_t)nf);
  for (int i = 0; i < nv; ++i) {
    tags[(size_t)i] = o->Vertices[i].tag;
    tag2s[(size_t)i] = o->Vertices[i].tag2;
    o->Vertices[i].tag2 = i;
  }
  for (int f = 0; f < nf; ++f) {
    nLs[(size_t)f] = o->Faces[f].nL;
    o->Faces[f].nL = f;
    // The welder keeps apart the vertices of differently tagged faces: the
    // seams must weld whatever the brush touched.
    o->Faces[f].tag = 0;
  }
  // Any mapping welds: the faces carry it.
  CObject3D* w = ConvertLinear(o, SMALLF, 1.0e30f);
  if (!w) {
    // Refused before anything moved.
    for (int i = 0; i < nv; ++i) o->Vertices[i].tag2 = tag2s[(size_t)i];
    for (int f = 0; f < nf; ++f) o->Faces[f].nL = nLs[(size_t)f];
    return nullptr;
  }
  std::vector<CVector2> ab((size_t)w->nVertices);
  for (int j = 0; j < w->nVertices; ++j) {
    CVertex& v = w->Vertices[j];
    const int i = v.tag2;
    if (i < 0 || i >= nv) {
      v.tag = 1, v.tag2 = 0;
      continue;
    }
    v.tag = tags[(size_t)i];
    v.tag2 = tag2s[(size_t)i];
    ab[(size_t)j] = coords[(size_t)i];
  }
  coords.swap(ab);
  lengthsOut.assign((size_t)w->nFaces, -1.0f);
  for (int f = 0; f < w->nFaces; ++f) {
    CFace& F = w->Faces[f];
    const int i = F.nL;
    if (i < 0 || i >= nf) continue;
    F.nL = nLs[(size_t)i];
    if (marks) lengthsOut[(size_t)f] = marks[i];
  }
  w->Coo = o->Coo;
  w->Rot = o->Rot;
  w->Calculate();
  return w;
}

// The perimeter marks after SplitEdges2 of o (faces cut from face f follow in
// order; cut faces are measured again); all to measure when the count differs.
std::vector<float> SplitLengths(const CObject3D* o, const float* marks, int made) {
  std::vector<float> t;
  t.reserve((size_t)made);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    const int c[3] = {F.v0, F.v1, F.v2};
    int k = 0;
    for (int e = 0; e < 3; ++e) k += o->Vertices[c[e]].tag != 0 && o->Vertices[c[(e + 1) % 3]].tag != 0;
    if (k == 0) t.push_back(marks ? marks[f] : -1.0f);
    for (int p = 0; p < k + 1 && k > 0; ++p) t.push_back(-1.0f);
  }
  if ((int)t.size() != made) t.assign((size_t)made, -1.0f);
  return t;
}

// Puts made into the scene table in place of the current object.
void Replace(CObject3D** slot, CObject3D* made) {
  CObject3D* old = *slot;
  if (made == old) return;
  made->Coo = old->Coo;
  made->Rot = old->Rot;
  made->Impostor = old->Impostor;
  made->Drawn = old->Drawn;
  made->Flags = old->Flags;
  made->Status2 = old->Status2;
  *slot = made;
  DeleteObject(old);
  made->Modified = 1;
}

struct Stroke {
  const Disc& d;
  float s, P, h;
  CVector slide;
};

// Sum of the normals of the faces whose three corners are inside; false when none.
bool InsideNormal(const CObject3D* o, CVector& n) {
  n = CVector{0, 0, 0};
  bool any = false;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    if (!AllInside(o, F)) continue;
    n += F.Norm;
    any = true;
  }
  if (any) n.Normalise();
  return any;
}

CVector InsideMean(const CObject3D* o) {
  CVector m{0, 0, 0};
  int k = 0;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag == 0) m += o->Vertices[i].Stok, ++k;
  return k > 0 ? m / (float)k : m;
}

// The push of one vertex along E, limited to one axis while x, y or z is held.
void Push(CVertex& v, const CVector& E, float w, const Stroke& k) {
  const float a = k.P * k.s * w * FORCE_BRUSH;
  if (HeldLetter('x')) v.Stok.x += a * E.x;
  else if (HeldLetter('y')) v.Stok.y += a * E.y;
  else if (HeldLetter('z')) v.Stok.z += a * E.z;
  else v.Stok += (k.slide * (FORCE_SLIDE_BRUSH * k.h) + E * (w * k.s * FORCE_BRUSH)) * k.P;
}

void Flatten(CVertex& v, const CVector& m, const CVector& n, float w) {
  v.Stok -= n * (w * 1.25f * FORCE_BRUSH * (v.Stok - m).dot(n));
}

// Moves every inside vertex of o by the first mode that applies.
void Move(CObject3D* o, const Stroke& k) {
  const int nv = o->nVertices;
  auto weight = [&](int i) { return BrushWeight(coords[(size_t)i].x, coords[(size_t)i].y); };
  auto inside = [&](int i) { return o->Vertices[i].tag == 0 && (size_t)i < coords.size(); };
  if (BRUSH_WITH_REPLICATE) {
    CVector n;
    if (!InsideNormal(o, n) || !ReplicateAdded) return;
    const float sign = Held(KEY_LSHIFT) ? -1.0f : 1.0f;
    for (int i = 0; i < nv; ++i) {
      if (!inside(i)) continue;
      CVertex& v = o->Vertices[i];
      const float depth =
          GetDistanceReplicateMax(v.Calc, ReplicateAdded, Pointer, n, ROTATION_BRUSH, SCALING_BRUSH);
      v.Stok += n * (sign * weight(i) * k.s * depth * FORCE_BRUSH);
    }
    return;
  }
  if (BRUSH_WITH_TWIST) {
    const CVector m = InsideMean(o);
    CMatrix turn;
    turn.Id();
    turn.RotationAngleVecteurDegre(k.d.N, TWIST_DEGRADE_BRUSH_COUNT * 0.002f);
    for (int i = 0; i < nv; ++i) {
      if (!inside(i)) continue;
      CVertex& v = o->Vertices[i];
      v.Stok += v.Norm * (k.P * k.s * FORCE_BRUSH * weight(i));
      v.Stok = m + (v.Stok - m) * turn;
    }
    return;
  }
  if (BRUSH_WITH_COLLAPSE) {
    const CVector m = InsideMean(o);
    for (int i = 0; i < nv; ++i) {
      if (!inside(i)) continue;
      CVertex& v = o->Vertices[i];
      const float c = FORCE_BRUSH * 0.2f * k.P * -weight(i) + 1;
      v.Stok = m + (v.Stok - m) * c;
    }
    return;
  }
  if (BRUSH_WITH_AVGNORMALS) {
    CVector E = Pointer - o->Coo;
    CVector n;
    const bool faces = InsideNormal(o, n);
    if (Held(KEY_LSHIFT)) {
      if (!faces) return;
      E = n;
    }
    E.Normalise();
    if (BRUSH_WITH_THICK) {
      if (!faces) return;
      const CVector m = InsideMean(o);
      for (int i = 0; i < nv; ++i)
        if (inside(i)) Flatten(o->Vertices[i], m, n, weight(i));
      return;
    }
    for (int i = 0; i < nv; ++i)
      if (inside(i)) Push(o->Vertices[i], E, weight(i), k);
    return;
  }
  if (BRUSH_WITH_THICK) {
    const CVector m = InsideMean(o);
    for (int i = 0; i < nv; ++i)
      if (inside(i)) {
        CVector n = o->Vertices[i].Norm;
        n.Normalise();
        Flatten(o->Vertices[i], m, n, weight(i));
      }
    return;
  }
  for (int i = 0; i < nv; ++i) {
    if (!inside(i)) continue;
    CVector E = o->Vertices[i].Norm;
    E.Normalise();
    Push(o->Vertices[i], E, weight(i), k);
  }
}

}  // namespace

namespace {

// The split test and the object that ends the stroke frame: w (o itself or
// its welded copy) split where faces grew past 1.6 times the mean perimeter.
void Finish(CObject3D** slot, CObject3D* w, float* marks, float S, int F) {
  CObject3D* o = *slot;
  const bool joined = w != o;
  const float mean = F > 0 ? S / (float)F : 0.0f;
  // Without splitting the test decides nothing.
  const bool splits = !BRUSH_DONT_CREATE_MORE_FACES && !BRUSH_WITH_COLLAPSE;
  bool any = false;
  for (int f = 0; f < w->nFaces && splits; ++f) {
    CFace& Fc = w->Faces[f];
    Fc.tag = 0;
    if (!Corners(w, Fc) || !marks || !(marks[f] > 0)) continue;
    const float q = Perimeter(w, Fc);
    if (q > SMALLF3 && q > 1.6f * mean) Fc.tag = 1, any = true;
  }
  std::vector<float> lengthsKept;
  if (joined) lengthsKept.assign(marks, marks + w->nFaces);
  CObject3D* result = w;
  if (any) {
    for (int i = 0; i < w->nVertices; ++i) w->Vertices[i].tag = 0;
    for (int f = 0; f < w->nFaces; ++f) {
      const CFace& Fc = w->Faces[f];
      if (Fc.tag == 1) w->Vertices[Fc.v0].tag = w->Vertices[Fc.v1].tag = w->Vertices[Fc.v2].tag = 1;
    }
    CObject3D* split = w->SplitEdges2();
    if (split) {
      lengthsKept = SplitLengths(w, marks, split->nFaces);
      if (joined) DeleteObject(w);
      result = split;
    }
  }
  if (joined) result->SetMappingVerticesFromFaces();
  if (result != o) {
    Replace(slot, result);
    TakeLengths(lengthsKept);
  }
  result->CalculateNormals(-1);
  result->Modified = 1;
  const float radius = result->CalculateRadius();
  if (radius > 0 && RadiusBrushMania > 0) SCALE_BRUSH *= RadiusBrushMania / radius;
  if (radius > 0) RadiusBrushMania = radius;
}

// Steps of one frame over the brushed object under the mouse.
void BrushObject(CObject3D** slot) {
  CObject3D* o = *slot;
  // The pick computes the object's radius and world positions: they stand for
  // this frame (nothing moves before the normals).
  if (GetFaceObjectMouse() != Scene.Focus || FACE < 0 || FACE >= o->nFaces || !Corners(o, o->Faces[FACE])) return;
  Render.LoadWorldMatrixId();
  const CVector screen = Render.Project(Pointer);
  float* marks = Lengths(o);
  if (BRUSH_UPDATE_OBJ || !Bouton[0]) {
    BRUSH_UPDATE_OBJ = 0;
    MarkLengths();
  }
  Cursor(screen);
  if (!Bouton[0]) count_degrade_brushmania = 0;

  // Measures (the perimeters with the face tags below: the normals leave the
  // positions as they are). A stroke frame reads only the normals of the
  // picked face and of the region, and computes all of them again at its end:
  // it takes those alone here, each as the whole pass would give it. The
  // filters and the weld that may widen the region keep the whole pass.
  const int F = o->nFaces;
  RadiusBrushMania = o->Radius;
  const bool regionNormals =
      Bouton[0] && KeyCount(o) == 0 && !BRUSH_WITH_JOINED && !BRUSH_WITH_FORMS && !BRUSH_WITH_SLIDE;
  if (regionNormals) {
    PlainNormalsOf(o, &FACE, 1, nullptr, 0);
  } else {
    o->CalculateNormals(-1);
    // With key frames the normal pass parks the positions in the world ones.
    if (KeyCount(o) >= 1) o->Calculate();
  }

  // The brush frame.
  Disc d;
  d.N = o->Faces[FACE].Norm;
  d.N.Normalise();
  d.U.Base(d.N, 0);
  d.V.Base(d.N, 1);
  d.U.Normalise();
  d.V.Normalise();
  d.R = SCALE_BRUSH * RadiusBrushMania;
  const int c = count_degrade_brushmania;
  if (BRUSH_DEGRADE > 0 && c > 0) d.R *= Fade(DEGRADE_BRUSH_COUNT, c, BRUSH_DEGRADE, false);
  float h = 1;
  if ((SLIDE_BRUSH_DEGRADE > 0 || BRUSH_WITH_TWIST) && c > 0)
    h = Fade(SLIDE_DEGRADE_BRUSH_COUNT, c, SLIDE_BRUSH_DEGRADE, true);
  d.centre = Pointer;
  d.mirror = Pointer;
  d.mirrored = BRUSH_SYMETRY >= 1 && BRUSH_SYMETRY <= 3;
  if (BRUSH_SYMETRY == 1) d.mirror.x = 2 * o->Coo.x - Pointer.x;
  if (BRUSH_SYMETRY == 2) d.mirror.y = 2 * o->Coo.y - Pointer.y;
  if (BRUSH_SYMETRY == 3) d.mirror.z = 2 * o->Coo.z - Pointer.z;

  // The region and the preview.
  Region(o, d, coords, &outsideVertices);
  const FacePass pass = FaceTags(o, marks, &touchedFaces, &outsideVertices);
  if (regionNormals) RegionNormals(o);
  const float S = pass.S;
  if (BRUSH_WITH_SLIDE) {
    CVector centre = Pointer;
    SingleOccurent(o, centre, d.N, 0);
  }
  const float s = !TOGGLE_ADDED && o->Status != 0 ? -1.0f : 1.0f;
  Stroke k{d, s, 1, h, CVector{0, 0, 0}};
  if (!Preview(o, pass, d, s, k.slide)) {
    if (regionNormals) o->CalculateNormals(-1);  // the frame ends here
    return;
  }

  if (!Bouton[0]) {
    count_undo_brushmania = 1;
    MarkLengths();
    count_degrade_brushmania = 0;
    return;
  }
  if (BRUSH_WITH_FORMS) DissociateFacesSpheres(o, FACE, 0);
  k.P = BRUSH_WITH_BOUNDS ? RadiusBrushMania * 0.5f : 1.0f;
  if (!BRUSH_WITH_REPLICATE && k.P < 1) k.P = 1;
  if (BRUSH_DEGRADE > 0 || BRUSH_WITH_TWIST) ++count_degrade_brushmania;
  // The record is taken before the welded copy changes anything.
  if (count_undo_brushmania) {
    BackupUndoThroughHook(888111, 0);
    count_undo_brushmania = 0;
  }
  CObject3D* w = o;
  std::vector<float> joinedMarks;
  if (BRUSH_WITH_JOINED) {
    CObject3D* welded = Joined(o, marks, joinedMarks);
    if (welded) w = welded, marks = joinedMarks.data();
  }
  if (BRUSH_WITHOUT_EDGES) {
    w->SetF012();
    for (int f = 0; f < w->nFaces; ++f) {
      const CFace& Fc = w->Faces[f];
      if (!Corners(w, Fc)) continue;
      CVertex* V = w->Vertices;
      if (Fc.f01 < 0) V[Fc.v0].tag = V[Fc.v1].tag = 1;
      if (Fc.f12 < 0) V[Fc.v1].tag = V[Fc.v2].tag = 1;
      if (Fc.f20 < 0) V[Fc.v2].tag = V[Fc.v0].tag = 1;
    }
  }
  Move(w, k);
  Finish(slot, w, marks, S, F);
}

}  // namespace


void Brushmania() {
  if (nBrushes == 0) LoadBrushes();
  Keys();
  // A stroke ends with the release wherever the mouse is: the next one takes
  // its own undo record.
  if (!Bouton[0]) {
    count_undo_brushmania = 1;
    count_degrade_brushmania = 0;
  }
  // A press on the thumbnail shows the next image; the button stays there
  // while it is held.
  const bool press = Bouton[0] && !leftHeld;
  leftHeld = Bouton[0] != 0;
  if (Bouton[0] && OnThumbnail(xMouse, yMouse)) {
    Bouton[0] = 0;
    if (press) NextImage(1);
  }
  CObject3D** slot = CurrentSlot();
  if (!slot) {
    BRUSH_MANIA = 0;
  } else {
    if (BRUSH_WITH_REPLICATE) {
      CVector& v = Held(KEY_LSHIFT) ? SCALING_BRUSH : ROTATION_BRUSH;
      if (HeldLetter('x')) v.x += 5;
      if (HeldLetter('y')) v.y += 5;
      if (HeldLetter('z')) v.z += 5;
      if (HeldLetter('w')) ROTATION_BRUSH = SCALING_BRUSH = CVector{0, 0, 0};
    }
    BrushObject(slot);
  }

  // Every frame: the states back, the image keys and the thumbnail.
  Render.SetParams(4, 1);
  Render.SetParams(1, 0);
  Render.SetParams(6, 0);
  Render.SetParams(21, 265);
  if (Held(KEY_TAB)) {
    TabKeys[KEY_TAB] = 0;
    NextImage(Held(KEY_LSHIFT) ? -1 : 1);
  }
  const float H = (float)SIZE_FILEBAR_H_TMP;
  Render.SetTexture(SLOT_WHITE);
  Render.Quad(5, H + 5, THUMB + 2, THUMB + 2, 0, 0, 1, 1, 0, 0, 0);
  Render.SetTexture(SLOT_IMAGE);
  Render.Quad(6, ThumbTop(), THUMB, THUMB, 0, 0, 1, 1, 1, 1, 1);
  Render.Flush();
  // The interface colour family: 0 orange, 1 green, 2 pink, other grey.
  static const float kFamily[4][3] = {{1, 0.6f, 0}, {0.6f, 1, 0}, {1, 0.6f, 1}, {0.5f, 0.5f, 0.5f}};
  const float* c = kFamily[params_icons_family >= 0 && params_icons_family <= 2 ? params_icons_family : 3];
  const float r = c[0], g = c[1], b = c[2];
  char text[96];
  snprintf(text, sizeof text, "Force: %3.3f / %3.3f", FORCE_BRUSH, FORCE_SLIDE_BRUSH);
  font.AffString2(5, H + 140, text, r, g, b, 0.3f);
  snprintf(text, sizeof text, "Scale: %3.3f", SCALE_BRUSH);
  font.AffString2(5, H + 160, text, r, g, b, 0.3f);
}

int ManageBrushMania() {
  PREV_BRUSH_MANIA = BRUSH_MANIA;
  return PREV_BRUSH_MANIA;
}
