// The volume morphs: the easing tables, the blend and the stepped morph of two
// slots into the working grid, its polygonisation into VOLUM's mesh and
// VB_VOLUM, drawing with the scene effect or a script shader, and the upload.
#include <math.h>    // Required for: powf()
#include <stdint.h>  // Required for: uint64_t
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::swap_ranges
#include <utility>    // Required for: std::swap
#include <vector>     // Required for: std::vector

#include "foundation/globals.h"  // Required for: Camera
#include "foundation/matrix.h"
#include "mesh/mapping/mapping.h"  // Required for: SphericalWrap(), WrapSeam()
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"  // Required for: FX_BUMP_ENVMAP_BASIC
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/modelling/volumes.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/tabstore.h"

unsigned char* buferls = nullptr;
unsigned char interpol[256 * 256];
int volum_start = -1;
float VOLUM_EQ = 15.1f;
CVolum VOLUM;
CVector VOLUM_COO = {0, 0, 0}, VOLUM_ROT = {0, 0, 0}, VOLUM_SCALE = {0, 0, 0};
int volum_step = 0, volum_stepmax = 0;

namespace {

// The working grid the stepped morph started on (held, so that its address
// cannot come back for another grid); null before a start.
unsigned char* step_grid = nullptr;

enum { kTextures = 448, kSecondary1 = 50038, kSecondary21 = 50058 };
const float kByte = 0.003921569f;

void Fill(int power) {
  for (int t = 0; t < 256; t++) {
    float c = (float)t * kByte;
    c = power == 2 ? c * c : c * c * c * c;
    for (int d = 0; d < 256; d++) interpol[t * 256 + d] = (unsigned char)(int)((float)d * c);
  }
}

void Reset(int power) {
  VOLUM.Free();
  volum_start = -1;
  VolumBufferRelease(buferls);
  VolumBufferRelease(step_grid);
  Fill(power);
  for (VolumSlot& s : erls) VolumBufferRelease(s.data);
  ReleaseVertexBuffer(VB_VOLUM);
  VOLUM_ROT = CVector{0, 0, 0};
  VOLUM_COO = CVector{0, 0, 0};
  VOLUM_SCALE = CVector{1, 1, 1};
}

bool Range(int v, int lo, int hi, const char* name) {
  if (v >= lo && v <= hi) return true;
  ScriptRefuseOverbounds(name, v, hi + 1);
  return false;
}

// The blend at t of every pair of voxel values (x, y), at x * 256 + y: the
// lower value plus the easing row's step towards the higher one.
unsigned char blend_pairs[256 * 256];

void BlendPairs(int t) {
  const unsigned char* up = interpol + t * 256;
  const unsigned char* down = interpol + (255 - t) * 256;
  for (int x = 0; x < 256; x++) {
    unsigned char* row = blend_pairs + x * 256;
    for (int y = 0; y < x; y++) row[y] = (unsigned char)(y + down[x - y]);
    row[x] = (unsigned char)x;
    for (int y = x + 1; y < 256; y++) row[y] = (unsigned char)(x + up[y - x]);
  }
}

// Slot k when it holds a grid of the working resolution.
VolumSlot* Morphed(int k, const char* name) {
  if (!Range(k, 0, VOLUM_SLOTS - 1, name)) return nullptr;
  VolumSlot* s = &erls[k];
  if (!s->data || volum_start < VOLUM_MIN_REZ || s->rez != volum_start) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  return s;
}

// Wrapped mapping coordinates of the mesh's vertices, kept between morphs.
std::vector<CVector2> wrapped;

// Polygonises the working grid and rebuilds VB_VOLUM; f blends the boxes. The
// mesh is placed in the blended box, centred on its vertex mean (VOLUM_COO),
// wrapped spherically, scaled by VOLUM_SCALE and copied into the buffer, in one
// pass over the faces and two over the vertices. Calculate makes the mesh
// afresh: its face selection, tags and vertex flags are already the 0 that the
// mapping leaves, so they are not written again.
void Polygonise(const VolumSlot* k1, const VolumSlot* k2, float f, float division, int nt, unsigned flags) {
  VOLUM.SetVolum(buferls, volum_start);
  VOLUM.SetEquipotentielle(VOLUM_EQ, 0.0001f);
  VOLUM.CellSize = division;
  VOLUM.Init();
  VOLUM.Calculate();
  CObject3D& m = VOLUM.mesh;
  const int nv = m.nVertices, nf = m.nFaces;
  const CVector mini = k1->mini + (k2->mini - k1->mini) * f;
  const CVector maxi = k1->maxi + (k2->maxi - k1->maxi) * f;
  const CVector scale = (maxi - mini) / (float)volum_start;
  // The box placement, summed for the mean as the vertices are placed.
  CVector sum{0, 0, 0};
  for (int i = 0; i < nv; i++) {
    CVector& p = m.Vertices[i].Stok;
    p = CVector{mini.x + p.x * scale.x, mini.y + p.y * scale.y, mini.z + p.z * scale.z};
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
  }
  CVector shift{0, 0, 0};
  if (nv > 0) {
    const float k = 1.0f / (float)nv;
    VOLUM_COO = CVector{sum.x * k, sum.y * k, sum.z * k};
    // A mean that is not a number moves nothing.
    const CVector& c = VOLUM_COO;
    if (c.x == c.x && c.y == c.y && c.z == c.z) shift = c;
    m.Modified = 1;
    const int keys = m.nKeys < MAX_KEYS ? m.nKeys : MAX_KEYS;
    for (int key = 0; key < keys; key++)
      if (m.Keys[key])
        for (int i = 0; i < nv; i++) m.Keys[key][i].Stok -= shift;
  }
  ReleaseVertexBuffer(VB_VOLUM);
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = (int)flags;
  vb->Init(nv, 3 * nf);
  float* positions = vb->vertex_capacity >= nv ? vb->positions : nullptr;
  float* normals = vb->vertex_capacity >= nv ? vb->normals : nullptr;
  float* uv = vb->vertex_capacity >= nv ? vb->texcoords0 : nullptr;
  int* indices = vb->index_capacity >= 3 * nf ? vb->indices : nullptr;
  // Centred, wrapped (before the seam rule), scaled and copied; the Map a face
  // gives below replaces the one copied here.
  if (wrapped.size() < (size_t)nv) wrapped.resize((size_t)nv);
  vb->LockVertices();
  for (int i = 0; i < nv; i++) {
    CVertex& v = m.Vertices[i];
    const CVector p = v.Stok - shift;
    wrapped[(size_t)i] = SphericalWrap(p);
    v.Stok = CVector{p.x * VOLUM_SCALE.x, p.y * VOLUM_SCALE.y, p.z * VOLUM_SCALE.z};
    if (positions) memcpy(positions + 3 * i, &v.Stok, 3 * sizeof(float));
    if (normals) memcpy(normals + 3 * i, &v.Norm, 3 * sizeof(float));
    if (uv) memcpy(uv + 2 * i, &v.Map, 2 * sizeof(float));
  }
  // The faces: their indices, and the seam rule over their corners (the last
  // face at a vertex gives its Map). The corners come from the polygoniser's
  // own list, not from the much larger face records.
  const int* corners = VOLUM.FaceCorners.size() == 3 * (size_t)nf ? VOLUM.FaceCorners.data() : nullptr;
  vb->LockIndices();
  for (int i = 0; i < nf; i++) {
    int c[3];
    if (corners) {
      memcpy(c, corners + 3 * i, sizeof c);
    } else {
      const CFace& face = m.Faces[i];
      c[0] = face.v0, c[1] = face.v1, c[2] = face.v2;
    }
    if (indices) memcpy(indices + 3 * i, c, sizeof c);
    if (c[0] < 0 || c[0] >= nv || c[1] < 0 || c[1] >= nv || c[2] < 0 || c[2] >= nv) continue;
    CVector2 w[3] = {wrapped[(size_t)c[0]], wrapped[(size_t)c[1]], wrapped[(size_t)c[2]]};
    WrapSeam(w);
    for (int j = 0; j < 3; j++) {
      m.Vertices[c[j]].Map = w[j];
      if (uv) memcpy(uv + 2 * c[j], &w[j], 2 * sizeof(float));
    }
  }
  vb->UnlockIndices();
  vb->UnlockVertices();
  vb->vertex_count = nv;
  vb->index_count = 3 * nf;
  CIndicesSE g;
  g.IndexStart = 0;
  g.IndexEnd = 3 * nf;
  g.VertexMin = 0;
  g.VertexMax = nv > 0 ? nv - 1 : 0;
  g.nT = (short)nt;
  g.nT2 = (short)(nt + kTextures);
  vb->groups.Add(g);
  VB_VOLUM = vb;
}

// The texture slot of env: a slot, or the off-screen surfaces 1 to 21.
bool EnvSlot(int env, const char* name, int* slot) {
  if (env >= kSecondary1 && env <= kSecondary21) {
    *slot = -(env - kSecondary1 + 1);
    return true;
  }
  if (!Range(env, 0, kTextures - 1, name)) return false;
  *slot = env;
  return true;
}

// The drawing steps on the effect fx; restore puts the scene's associations back.
void Draw(CVertexBuffer* fx, int env, bool restore) {
  Render.SetParams(1, 1);
  CMatrix w;
  w.Id();
  w.RotationDegre(VOLUM_ROT);
  w.Translation(VOLUM_COO);
  Render.LoadWorldMatrix(w);
  VB_VOLUM->centre = Camera;
  Render.SetTexture(env);
  CMatrix id;
  id.Id();
  fx->setMatrix("REFLEC", id);
  fx->setMatrixViewProj("VIEWPROJ");
  fx->setMatrix("WORLD", w);
  fx->setVector("CAMERA", Camera);
  const QEL* q = ActualScene ? ActualScene : &Scene;
  fx->setVector("VECLIGHT", -q->DayLightVector);
  Render.SetParams(6, 0);
  fx->setRGB("Ambient", q->Ambient);
  fx->setRGB("Color", q->DayLightColor);
  fx->resetAssignation();
  fx->setTextureAssociation("Tex", 1);
  fx->setTextureAssociation("Bump", 5);
  fx->setTextureAssociation("Env", 6);
  Render.SetEffect(fx);
  Render.SetVertexBuffer(VB_VOLUM);
  Render.DrawVertexBuffer();
  Render.SetEffect(nullptr);
  if (!restore) return;
  fx->resetAssignation();
  fx->setTextureAssociation("Tex", 1);
  fx->setTextureAssociation("Bump", 5);
  fx->setTextureAssociation("Env", 2);
}

}  // namespace

namespace {

// A tab's volume state while another tab's is current; its buffers (counted),
// mesh and vertex buffer go with it.
struct VolumesTab {
  VolumSlot slots[VOLUM_SLOTS];
  VolumBank* banks = new VolumBank[VOLUM_BANKS];
  unsigned char* working = nullptr;
  unsigned char table[256 * 256] = {};
  int start = -1;
  float eq = 15.1f;
  CVolum volum;
  CVertexBuffer* vb = nullptr;
  CVector coo = {0, 0, 0}, rot = {0, 0, 0}, scale = {0, 0, 0};
  int step = 0, stepmax = 0;
  unsigned char* grid = nullptr;
  VolumesTab() = default;
  VolumesTab(const VolumesTab&) = delete;
  VolumesTab& operator=(const VolumesTab&) = delete;
  ~VolumesTab() {
    for (VolumSlot& k : slots) VolumBufferRelease(k.data);
    for (int b = 0; b < VOLUM_BANKS; ++b) {
      for (VolumSlot& k : banks[b].slots) VolumBufferRelease(k.data);
      VolumBufferRelease(banks[b].buferls);
    }
    delete[] banks;
    VolumBufferRelease(working);
    VolumBufferRelease(grid);
    ReleaseVertexBuffer(vb);
    volum.Free();
  }
};

void ExchangeVolum(CVolum& a, CVolum& b) {
  std::swap(a.Scale, b.Scale);
  std::swap(a.Equipotentielle, b.Equipotentielle);
  std::swap(a.Samples, b.Samples);
  std::swap(a.Voxels, b.Voxels);
  std::swap(a.Edge, b.Edge);
  std::swap(a.EdgeSquared, b.EdgeSquared);
  std::swap(a.nCells, b.nCells);
  std::swap(*static_cast<CObject3DFields*>(&a.mesh), *static_cast<CObject3DFields*>(&b.mesh));
  std::swap(a.CellMin, b.CellMin);
  std::swap(a.CellMax, b.CellMax);
  std::swap(a.WorldMin, b.WorldMin);
  std::swap(a.WorldMax, b.WorldMax);
  std::swap(a.Parity, b.Parity);
  std::swap(a.Winding, b.Winding);
  std::swap(a.Corners, b.Corners);
  std::swap(a.nVertices, b.nVertices);
  std::swap(a.nFaces, b.nFaces);
  std::swap(a.CellSize, b.CellSize);
  std::swap(a.Built, b.Built);
  std::swap(a.FaceCorners, b.FaceCorners);
  std::swap(a.coo, b.coo);
  std::swap(a.rot, b.rot);
  std::swap(a.size, b.size);
}

void ExchangeVolumes(VolumesTab& t) {
  std::swap(erls, t.slots);
  std::swap_ranges(ERLBankList, ERLBankList + VOLUM_BANKS, t.banks);
  std::swap(buferls, t.working);
  std::swap(interpol, t.table);
  std::swap(volum_start, t.start);
  std::swap(VOLUM_EQ, t.eq);
  ExchangeVolum(VOLUM, t.volum);
  std::swap(VB_VOLUM, t.vb);
  std::swap(VOLUM_COO, t.coo);
  std::swap(VOLUM_ROT, t.rot);
  std::swap(VOLUM_SCALE, t.scale);
  std::swap(volum_step, t.step);
  std::swap(volum_stepmax, t.stepmax);
  std::swap(step_grid, t.grid);
}

using Part = TabPart<VolumesTab, ExchangeVolumes>;

}  // namespace

long VolumesTabBytes() { return Part::Bytes(); }
void SaveVolumesTab(void* block) { Part::Save(block); }
void LoadVolumesTab(const void* block, int flag) { Part::Load(block, flag); }
void ReleaseVolumesTab(void* block) { Part::Release(block); }
int VolumesTabsParked() { return Part::Parked(); }

void VolumReset() {
  Reset(2);
  for (VolumBank& b : ERLBankList) {
    for (VolumSlot& s : b.slots) {
      VolumBufferRelease(s.data);
      s = VolumSlot();
    }
    VolumBufferRelease(b.buferls);
    b.volum_start = -1;
    b.eq = 15.1f;
  }
  for (VolumSlot& s : erls) s = VolumSlot();
  VOLUM_SCALE = CVector{0, 0, 0};
  VOLUM_EQ = 15.1f;
  VOLUM_K_ITERATIONS = 3;
  volum_step = volum_stepmax = 0;
}

int script_init_volum(Variable*) {
  Reset(2);
  return 0;
}
int script_init_volum2(Variable*) {
  Reset(4);
  return 0;
}

int script_free_volum(Variable*) {
  volum_start = -1;
  for (VolumSlot& s : erls) VolumBufferRelease(s.data);
  VolumBufferRelease(buferls);
  VolumBufferRelease(step_grid);
  VOLUM.Free();
  ReleaseVertexBuffer(VB_VOLUM);
  return 0;
}

int script_seteq_volum(Variable* a) {
  VOLUM_EQ = (float)ArgInt(a, 0) + 0.1f;
  return 0;
}
int script_volum_iter(Variable* a) {
  VOLUM_K_ITERATIONS = ArgInt(a, 0);
  return 0;
}
int script_volum_xyz(Variable* a) {
  VOLUM_COO.Init(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}
int script_volum_rotxyz(Variable* a) {
  VOLUM_ROT.Init(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}
int script_scale_volum(Variable* a) {
  VOLUM_SCALE.Init(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}

int script_interpol_volum(Variable* a) {
  const char* name = "volumInterpol";
  const int t = ArgInt(a, 0), nt = ArgInt(a, 4);
  if (!Range(t, 0, 255, name) || !Range(nt, 0, kTextures - 1, name)) return -1;
  const VolumSlot* k1 = Morphed(ArgInt(a, 1), name);
  const VolumSlot* k2 = k1 ? Morphed(ArgInt(a, 2), name) : nullptr;
  if (!k2) return -1;
  VolumBufferRelease(buferls);
  const long long cells = (long long)volum_start * volum_start * volum_start;
  // Not zeroed: the blend writes every cell.
  buferls = VolumBufferNew(cells, false);
  if (!buferls) {
    ScriptRefuseOverbounds(name, VolumBufferBytes(), VOLUM_MAX_BYTES);
    return -1;
  }
  BlendPairs(t);
  const unsigned char* x = k1->data;
  const unsigned char* y = k2->data;
  // Eight cells at a time where both grids agree (the blend keeps the value).
  long long i = 0;
  for (; i + 8 <= cells; i += 8) {
    uint64_t a, b;
    memcpy(&a, x + i, 8);
    memcpy(&b, y + i, 8);
    if (a == b) {
      memcpy(buferls + i, &a, 8);
      continue;
    }
    for (int j = 0; j < 8; j++) buferls[i + j] = blend_pairs[x[i + j] << 8 | y[i + j]];
  }
  for (; i < cells; i++) buferls[i] = blend_pairs[x[i] << 8 | y[i]];
  Polygonise(k1, k2, (float)t * kByte, ArgFloat(a, 3), nt, 0xA1008Du);
  VolumBufferRelease(buferls);
  return 0;
}

int script_interpol_volum_step1(Variable* a) {
  const char* name = "volumIncrementDecrementOne";
  const int step = ArgInt(a, 0), nt = ArgInt(a, 4);
  if (!Range(step, 0, 255, name) || !Range(nt, 0, kTextures - 1, name)) return -1;
  const VolumSlot* k1 = Morphed(ArgInt(a, 1), name);
  const VolumSlot* k2 = k1 ? Morphed(ArgInt(a, 2), name) : nullptr;
  if (!k2) return -1;
  const long long cells = (long long)volum_start * volum_start * volum_start;
  if (!buferls) {
    buferls = VolumBufferNew(cells);
    if (!buferls) {
      ScriptRefuseOverbounds(name, VolumBufferBytes(), VOLUM_MAX_BYTES);
      return -1;
    }
  }
  int result = 1;
  // A step before any start starts from k1, as step 0 does.
  if (step == 0 || (step != 255 && step_grid != buferls)) {
    memcpy(buferls, k1->data, (size_t)cells);
    int most = 0;
    for (long long i = 0; i < cells; i++) {
      const int d = k1->data[i] > k2->data[i] ? k1->data[i] - k2->data[i] : k2->data[i] - k1->data[i];
      if (d > most) most = d;
    }
    volum_stepmax = most;
    volum_step = 0;
    VolumBufferRetain(buferls);
    VolumBufferRelease(step_grid);
    step_grid = buferls;
  }
  if (step == 255) {
    memcpy(buferls, k2->data, (size_t)cells);
    result = 0;
  } else if (step != 0) {
    bool differed = false;
    for (long long i = 0; i < cells; i++) {
      const int c = buferls[i], v = k2->data[i];
      if (c == v) continue;
      differed = true;
      buferls[i] = (unsigned char)(c < v ? (c + step < v ? c + step : v) : (c - step > v ? c - step : v));
    }
    result = differed ? 1 : 0;
    volum_step += step;
  }
  const float f = volum_stepmax > 0 ? (float)volum_step / (float)volum_stepmax : 0.0f;
  Polygonise(k1, k2, f, ArgFloat(a, 3), nt, 0x81008Du);
  return result;
}

int script_draw_volum(Variable* a) {
  if (!VB_VOLUM) {
    ScriptRefuse("volumDraw", kScriptNotInitialized);
    return -1;
  }
  int env = 0;
  if (!EnvSlot(ArgInt(a, 0), "volumDraw", &env)) return -1;
  QEL* q = ActualScene ? ActualScene : &Scene;
  CVertexBuffer* fx = q->SceneEffects[FX_BUMP_ENVMAP_BASIC];
  if (!fx) {
    ScriptRefuse("volumDraw", kScriptShaderNotLoaded);
    return -1;
  }
  Draw(fx, env, true);
  return 0;
}

int script_draw_volum_shader(Variable* a) {
  const char* name = "volumDrawShader";
  if (!VB_VOLUM) {
    ScriptRefuse(name, kScriptNotInitialized);
    return -1;
  }
  const int shd = ArgInt(a, 1);
  if (shd < 0 || shd >= SCENE_SCRIPT_SHADERS) {
    ScriptRefuse(name, kScriptNotShader);
    return -1;
  }
  QEL* q = ActualScene ? ActualScene : &Scene;
  CVertexBuffer* fx = q->ScriptShaders[shd];
  if (!fx) {
    ScriptRefuse(name, kScriptShaderNotLoaded);
    return -1;
  }
  int env = 0;
  if (!EnvSlot(ArgInt(a, 0), name, &env)) return -1;
  Draw(fx, env, false);
  return 0;
}

int script_upload_volum(Variable* a) {
  const char* name = "volumUploadAdded";
  const int nt = ArgInt(a, 0), env = ArgInt(a, 1);
  int slot = 0;
  if (!Range(nt, 0, kTextures - 1, name) || !EnvSlot(env, name, &slot)) return -1;
  QEL* q = ActualScene;
  if (!q || q->nbAdded >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return -1;
  }
  CObject3D* o = VOLUM.mesh.Duplicate2();
  if (!o) return -1;
  o->Coo = VOLUM_COO;
  o->Rot = VOLUM_ROT;
  for (int i = 0; i < o->nFaces; i++) {
    o->Faces[i].nT = (short)nt;
    o->Faces[i].nT2 = (short)env;
    o->Faces[i].tag = 0;
  }
  const int n = ScriptAppendObject(q, SCRIPT_ADDED_TABLE, o, name);
  if (n < 0) DeleteObject(o);
  return n;
}
