// CObject3D, the mesh object of the whole system, with its vertex, face and
// key-frame records. Its operations are spread over the files of this folder,
// one file per area (normals, adjacency, tagging, placement, primitives...).
#pragma once

#include <string.h>  // Required for: memcpy

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/object/physicobject.h"

class CDataContainer;
class CDataReader;
class CVertexBuffer;
class EdgeList;
class EdgeListD;
class GridObject3D;
struct CSpherePartition;

enum {
  OBJECT_NAME_SIZE = 128,
  MAX_KEYS = 1024,
};

struct CRGBA {
  float r, g, b, a;

  void Init(float red, float green, float blue) { r = red, g = green, b = blue, a = 1.0f; }
  void Init(float red, float green, float blue, float alpha) { r = red, g = green, b = blue, a = alpha; }
};

// One vertex of one key frame.
struct CShortVertex {
  CVector Stok;
  CVector Norm;

  void InitStok(float x, float y, float z) { Stok.Init(x, y, z); }
  void InitNorm(float x, float y, float z) { Norm.Init(x, y, z); }
};

struct CVertex {
  CVector Stok;      // position in object space
  CVector Stok0;     // rest position (cloth), second position stream
  CVector Calc;      // transformed position; parking place of Stok in CalculateNormals
  CVector Norm;      // vertex normal
  CVector NormCalc;  // transformed normal; parking place of Norm in CalculateNormals
  CVector2 Map;      // texture coordinates
  CRGBA Diffuse;     // colour, or the weights of up to four bones
  CVector2 Map2;     // light-map coordinates, or four 16-bit bone indices
  int tag;           // work mark (-1 outside, 0 used, in the tag-limited normal pass)
  int tag2;          // second work int (1 for pinned cloth vertices)
  short flags;       // work mark; 0 in every new vertex array
  short Group;       // group number of the bone tools
  float coef;        // per-vertex value; also a 32-bit work key

  void SetDiffuse(float r, float g, float b, float a) { Diffuse.Init(r, g, b, a); }
};

// Bone binding: slot k (0 to 3) names a bone Id in the four 16-bit words of
// Map2 and gives it the weight Diffuse r, g, b or a. Slot 0 is the main bone;
// 65535 there binds the vertex to no bone.
inline unsigned short BoneIndex(const CVertex& v, int k) {
  unsigned short w[4];
  memcpy(w, &v.Map2, sizeof w);
  return w[k & 3];
}
inline void SetBoneIndex(CVertex& v, int k, unsigned short id) {
  unsigned short w[4];
  memcpy(w, &v.Map2, sizeof w);
  w[k & 3] = id;
  memcpy(&v.Map2, w, sizeof w);
}
inline void GetBoneIndices(const CVertex& v, unsigned short out[4]) { memcpy(out, &v.Map2, 4 * sizeof(unsigned short)); }
inline void SetBoneIndices(CVertex& v, const unsigned short in[4]) { memcpy(&v.Map2, in, 4 * sizeof(unsigned short)); }
inline float BoneWeight(const CVertex& v, int k) { return (&v.Diffuse.r)[k & 3]; }
inline void SetBoneWeight(CVertex& v, int k, float w) { (&v.Diffuse.r)[k & 3] = w; }
static_assert(sizeof(CVector2) == 4 * sizeof(unsigned short), "four bone indices fill Map2");
static_assert(sizeof(CRGBA) == 4 * sizeof(float), "four bone weights fill Diffuse");

struct CFace {
  int v0, v1, v2;     // corner indices in winding order
  CVertex* v[3];      // cached corner pointers, valid after SetFaces
  CVector Norm;       // unit face normal
  CVector NormCalc;   // transformed face normal
  int tag;            // selection and flood-fill mark, group numbers, smoothing groups
  float coef;         // squared normal length after SetWF012; a work key
  CVector Center;     // face centre
  int f01, f12, f20;  // neighbour faces across v0-v1, v1-v2, v2-v0; -1 none
  CVector2 mp0, mp1, mp2;  // per-corner mapping coordinates
  short nT;                // texture index
  short nT2;               // environment texture index
  unsigned char ref;       // material reference; 0 in every new face array
  unsigned char Cell;      // sphere-partition cell code
  int nL;                  // light-map index
  int nLV;                 // second light-map value
  short tag2;              // second mark: the editor's face selection, light partition marks
  short flags;             // 0 in every new face array; 1 once painted; the mapping editor's mark
  unsigned char shadow;
  unsigned char shadow2;
  short tag3;              // third mark (texture-aware tag fill); the picked faces under the mouse

  void Init(int a, int b, int c) { v0 = a, v1 = b, v2 = c; }
  void InitNorm(float x, float y, float z) { Norm.Init(x, y, z); }
  void SetDiffuse(float, float, float, float) {}

  // Segment intersection (intersection.cpp): the ray tracer's outward edge
  // vectors, kept in Center (0-1) and in the six floats of mp0..mp2 (1-2, 2-0),
  // and the strict inside test of a point of the face's plane against them.
  bool Inside(CVector& p);
  CVector Side01() const { return Center; }
  CVector Side12() const { return CVector{mp0.x, mp0.y, mp1.x}; }
  CVector Side20() const { return CVector{mp1.y, mp2.x, mp2.y}; }
  void SetSides(const CVector& s01, const CVector& s12, const CVector& s20) {
    Center = s01;
    mp0.x = s12.x, mp0.y = s12.y, mp1.x = s12.z;
    mp1.y = s20.x, mp2.x = s20.y, mp2.y = s20.z;
  }
  // (end of segment intersection)
};

// Turns a face over: corners 1 and 2 trade places, each keeping its mapping.
inline void ReverseCorners(CFace& f) {
  const int v = f.v1;
  f.v1 = f.v2;
  f.v2 = v;
  const CVector2 m = f.mp1;
  f.mp1 = f.mp2;
  f.mp2 = m;
}

// One dynamic light of an object.
struct CObjectLight {
  CVector Pos;
  CRGBA Color;
  float Att;       // the light exists while Att > 0
  float Range;
  int Type;        // 0 point, 1 spot, 666 spot map; negative with " BOTTOM"
  unsigned char World;
  unsigned char Quality;
  unsigned char unused[2];
  float Falloff;
  float Rad;
  int Shadow;
  short Place;
  short Penumbra;
};

// Every field of the mesh object but its physics body: a plain record that the
// by-value results copy whole.
// Bone influences of one vertex of a skinned object: per influence the vertex
// position in the bone's frame, its weight, the bone mesh key and a second value.
#define SKIN_INFLUENCES 32
struct CSkinVertex {
  unsigned short count;
  CVector offsets[SKIN_INFLUENCES];
  float weights[SKIN_INFLUENCES];
  unsigned short bones[SKIN_INFLUENCES];
  unsigned short values[SKIN_INFLUENCES];
};

struct CObject3DFields {
  char Name[OBJECT_NAME_SIZE];
  int Flags;  // 512 once a script placed the object through M
  int nVertices;
  int nFaces;
  CVector Coo;  // position
  CVector Rot;  // rotation in degrees about x, y, z
  CVertex* Vertices;
  CFace* Faces;
  CMatrix M;   // object matrix
  CMatrix MR;  // matrix for normals
  float ExtF1;
  float Radius;  // -1 when not computed
  CObjectLight Lights[2];
  short NotThis;
  short Precalc;
  short DrawOrder;
  EdgeListD* EdgesD;  // owned edge table
  void* ExtP1;
  int* MCV;  // per vertex 32 ints: the vertices at the same position, ended by -1
  CObject3D* child1;
  CObject3D* child2;
  CObject3D* child3;
  CObject3D* ExtP2;
  EdgeList* Edges;  // cloth springs; not released by Free
  int Properties[32];
  CVector Mini, Maxi;
  CShortVertex* Keys[MAX_KEYS];
  int nKeys;
  int CurrentKey;
  int Key1, Key2;
  float KeyRatio;  // blend factor; also the distance along the ray of the last hit
  int LightNT[2];
  int Status;
  int Status2;  // 8 no dynamic light, 16 normals by smoothing groups
  int Status3;
  int Status4;
  int Status5;
  int Mark;
  int Lit;
  int FaceSelection;
  float Bounds[6];
  float Params[24];  // six planes a, b, c, d
  float ReflectionStep[6];
  int ReflectionNb[6];
  int nPlanes;
  unsigned char F012;  // 1 once the face neighbour fields are valid
  int HitFace;
  CVector HitPoint;
  float HitRatio;
  CVector HitNormal;
  int RayTable[256];
  CObject3D* child;  // owned low-detail version
  unsigned char Modified;  // 1 when the vertex buffers must be rebuilt
  unsigned char EnvPhysic;
  unsigned char Env;
  unsigned char SmoothNormals;
  int NurbsLevel;
  int ShadowMark;
  int ExtI8;
  char* AnimString;  // key names, or the property text (C allocator)
  float ExtF4;
  CVector* Cloth1;  // cloth velocities
  CVector* Cloth2;  // cloth positions before the move
  int ClothBody;    // world object the cloth lies on; negative: none
  void* Packed;  // packed geometry while asleep (C allocator)
  unsigned char Full;  // the object block carries everything (1) or positions and mapping (0)
  unsigned char MorphOn;
  unsigned char Drawn;
  unsigned char ExtD2[6];
  unsigned char ExtB3;
  CVector BoxCenter;
  float BoxRadius;
  int Impostor;
  int ImpostorBase;  // 1 on an added object that some impostor stands for
  float NormalSign;  // scales the normals the ring walks follow (1 at construction)
  int Collider;
  int PassMarks[3];
  int TagMin, TagMax;  // face range reached by the object-tag fill
  int Layer;
  CMatrix M2, M3;
  int Factor;
  int BonesTexture;
  unsigned char ExtD4[16];
  int ExtI11, ExtI12;
  unsigned char ExtD5[8];
  CVector* LightmapFrames;
  CVertexBuffer* VB;
  CVertexBuffer* VB2;
  void* PassContexts[9];
  short PassValues[9];
  short DrawFlat;
  short NoCollide;
  short OnlyShadow;
  short Smooth;
  float ExtF5, ExtF6;
  float RadiusCalc;
  CVector4 VSParam, PSParam;
  CVertexBuffer* PassVB[2];
  void* EdgeEffect;
  void* Links;
  float Lod;
  float NoLodDraw;
  int SmoothWindow;  // index window of the smoothing-group pass; negative: search all
  int ExtI15;
  short TexList[256];
  int nTexList;
  int ExtI17;
  CVector OccCenter;
  float OccRadius;
  void* SmoothData;
  int TempFile;  // temporary file of a sleeping object, -1 none
  int Asleep;
  int PaintingLayout;  // 1 once the object has a painting layout
  GridObject3D* Grid;  // present only during a smoothing pass
  // Scene members: depth below the current link root (0 not linked) and the
  // behaviour word (low two bits 0 dynamic, 1 unbreakable, 2 fixed; bit 2 glass).
  int LinkDepth;
  int Behaviour;
  // The shading word (low two bits the shading class; bit 3: casts no shadow),
  // the identifier of the scene that made the object, and the animation kind
  // (0 for a plain object).
  int Shading;
  int SceneID;
  int AnimationKind;
  // Kept by scene files: 1 while the scene builds the object's reflection
  // buffer, and the flag that makes the whole-scene shadow passes skip it.
  int ReflectBuild;
  int Exclusion;
  // Pass mark of the drawing passes: 1 while the object is in view.
  int InView;
  // 1 once the scene calculation has run over the object.
  int Calculated;
  // Draw flag of the frame (1 drawn); the scene's frame sets it, the passes read it.
  int Drawable;
  // 1 when the object's name holds "UNDERWATER" (set when a scene is released for play).
  int Underwater;
  // Marks of the light passes: the object's depth in the frame's visible-set walk
  // (0 unreached), inside the range of the shadow map being drawn, and no shadow
  // volume of its own.
  int pvsDepth;
  int inShadowRange;
  int volumeOff;
  // Editor view: the navigation-mesh link (index of the added object named
  // "NAVADD" and this object's index, -1 none), the linear approximation (flag
  // and mesh, owned), and the bone-colour and edge-line buffers built once by
  // the view's drawing (owned).
  int NavLink;
  int Approximated;
  CObject3D* Approximation;
  CVertexBuffer* BoneColours;
  CVertexBuffer* EdgeLines;
  // Light gathering: the cost at which the visible-set walk reached the object,
  // and 1 when a face lies on an emitting texture.
  int VisibilityStep;
  unsigned char EmissiveFaces;
  // Set by whoever moves a collision-mesh object; cleared by the physics
  // environment when it takes the mesh and after each step. Not stored.
  unsigned char Moved;
  // The mesh number a physics environment gave this object as a collision copy
  // of an added object or clone (0 until it is given one). Not stored.
  int CollisionMeshIndex;
  CSkinVertex* Skin;  // one record a vertex (new[]), null without skin; copies leave it null
  // Read by the ray tracer: 0 hides the object from camera rays; 1 skips the
  // root-box pre-test; 1 once the world object has a bone tree; the added
  // object whose mesh this one shows (-1 its own).
  int RayFlag;
  int BoxSkip;
  unsigned char BoneFlag;
  int RayReference;
};

// One baked light-map image waiting for upload: its size class (1, 2 or 4) and
// its texels (malloc, owned by the element).
struct LightmapBlock {
  int Size;
  unsigned char* Pixels;
};

// The segment A-B against the triangle P0 P1 P2, two-sided, writing nothing but
// the crossing's ratio along B - A: 0 when it misses the triangle (or the
// segment is empty or parallel within tolerance), 1 when it crosses the
// triangle's plane inside it but outside the segment's range (the segment
// itself when exact, else within tolerance of its ends), 2 on a hit.
// Unit normal of a triangle, from its corners, at the corner opposite the
// shortest edge: the normal the face-normal passes give.
CVector ShortestEdgeNormal(const CVector& p0, const CVector& p1, const CVector& p2);

int SegmentCrossesTriangle(const CVector& A, const CVector& B, const CVector& P0, const CVector& P1,
                           const CVector& P2, float tolerance, bool exact, float* ratio);

class CObject3D : public CObject3DFields {
 public:
  CPhysicObject Physic;
  // Light maps baked for the object and not yet uploaded; moves with the object,
  // never copied with its values.
  CList<LightmapBlock> LightmapBlocks;

  CObject3D();
  ~CObject3D();
  CObject3D(const CObject3D&) = delete;
  CObject3D& operator=(const CObject3D&) = delete;
  // The by-value results of the operations named without a trailing 2 take over
  // the arrays of the object those operations built.
  CObject3D(CObject3D&& other) noexcept;

  // Record (object3d.cpp)
  void Init(int nv, int nf);
  void Init2(int nv, int nf, int ignored);
  void Free();
  // Frees every block of LightmapBlocks and empties the list.
  void FreeLightmapBlocks();
  void SetFaces();
  CObject3D* Duplicate2();
  // Spheres inside the closed mesh, largest first, in a new sphere tree owned by
  // the caller (spheretree.cpp); the object is left unchanged.
  struct CSphereTree* CalculateSphereTree();
  CObject3D Duplicate();
  void FillTexture(int nt);

  // Face adjacency (adjacency.cpp)
  void SetF012();
  void SetF012Inv();
  void SetF012Cull(float minDot);
  void SetWF012();
  int Face_01(int face);
  int Face_12(int face);
  int Face_20(int face);

  // Flood fills over faces (tagging.cpp)
  void TagCoplanarFaces(int face, int ref, int value);
  void TagHCoplanarFaces(int face, int ref, int value);
  void TagCoplanarFacesSet(int face, int ref, int value);
  void TagCoplanarFacesCool(int face, int ref, int value);
  void TagCoplanarFacesCool2(int face, int ref, int value);
  void TagCoplanarFaces_nT(int face, int ref, int value);
  void TagCoplanarFaces_nTnLTag3(int face, int ref, int value);
  void TagCoplanarFaces2(int face, int ref, int value);
  void TagNearToNearFaces(int face, int ref, int value);
  void TagObjetCoplanarFacesTag(int face, int ref, int value, int group);
  void TagCloseToCloseFaces2(int face, int ref, int value);
  void TagMappingCoordiantesFaces(int face, int ref, int value);
  void TagGroupFaces(int face, int ref, int value);
  void TagCloseToCloseFaces(int face, int ignored, int value);
  void TagCloseToCloseFaces(int face);
  int TagGroupCloseToClose();
  void TagCoplanarOnlyFaces(int face, int value);
  void Tag2CoplanarOnlyFaces(int face, int value);
  bool ChecFaceMapCoord(int face, CVector2& a, CVector2& b);

  // Normals (normals.cpp)
  void CalculateNormals(int mode);
  void CalculateNormalsQuick();
  void CalculateNormalsSimple(int tag);
  void CalculateNormalsBasic(int tag);
  void CalculateNormalsSmoothingGroups();
  void CalculateNormalsSmoothingGroups2();
  void CalculateNormals2a(int tag);
  void CalculateNormals2(int mode);
  void CalculateFaceNormals();
  void CalculateFaceNormalsCalc();
  void InvertNormals();
  void CreateMCV();
  void MCVSet(int row, int vertex);
  int MCVGet(int row, int vertex);
  void FreeMCV();

  // Ordering along the longest axis (ordering.cpp)
  int ReorderY();
  int ReorderYFaces();

  // Object block and sleeping (objectblock.cpp)
  void store(CDataContainer* out);
  // 1, or 0 with the object left empty when the block is damaged.
  int read(CDataReader* in);
  // Sleeping (1, 2) refuses with -1, the object left awake and whole, what
  // could not wake whole: a block read would refuse, or a record over 1 GiB.
  int SetForm(int form);
  int sleep();
  int pack();
  int awake();

  // Texture index and blending (texture_index.cpp)
  void SetRefTexture();
  void SetTexture(int nt);
  void SetTexture2(int nt);
  void SetBlend(int slot, char axis);
  void ApplyBlending(int ignored, CMatrix a, CMatrix b);

  // Placement and transforms (placement.cpp)
  void Calculate();
  void Calculate(CMatrix* m, CMatrix* r);
  void Apply(CMatrix& m, CMatrix& r);
  void Set();
  CVector Center();
  void OptimizedOcc();
  void Scaling(float s);
  void Scaling(float sx, float sy, float sz);
  void Rotation(float rx, float ry, float rz);

  // Bounds, centring, measures and neighbours by position (bounds.cpp)
  CVector BoundingCenter();
  float Bounding(int axis);
  CVector BoundingCentered();
  void BoundingCenteredCoo();
  CVector CenterCalc();
  CVector Centered();
  float Yup();
  float Ydown();
  CVector CenteredVertical(bool floor);
  float CalculateAverageFaceLength();
  float CalculateShortestFaceLength();
  float CalculateLargestFaceLength();
  float CalculatePlanarRadius();
  float CalculateOptimalRadius();
  float CalculateVolum();
  float CalculateMinimalRadius();
  int FaceClose_01(int face);
  int FaceClose_12(int face);
  int FaceClose_20(int face);
  int Face_01QZ(int face, int first, int end);
  int Face_12QZ(int face, int first, int end);
  int Face_20QZ(int face, int first, int end);

  // Box, grid, plane and prism primitives (primitives.cpp)
  void Cube(float sx, float sy, float sz);
  void Cube2(float sx, float sy, float sz);
  void Cube2i(float sx, float sy, float sz);
  void CubeWorld(float x0, float y0, float z0, float x1, float y1, float z1);
  void Grid(float sx, float sz, int n);
  void Plane(float s);
  void EquiTriangle(float s);
  void Prism(float s, float h);
  void Quad(CVector a, CVector b, CVector c, CVector d);
  void Carre(int f, int a, int b, int c, int d);
  void Carre2(int f, int a, int b, int c, int d);
  void Carrei(int f, int a, int b, int c, int d);
  void Triangle(int f, int a, int b, int c);
  int SetTag(unsigned int flags);
  void InvertXMap();
  void InvertYMap();

  // Cones, cylinders, tubes, arrows, horns and tori (primitives_round.cpp)
  void Cone(float h, float r, int n);
  void Cylindre(float h, float r, int n);
  void Cylindre2(float h, float r, int n);
  void Cylindre2pair(float h, float r, int n);
  void Cylindre3(float h, float r1, float r2, int n);
  void Cylindre3void(float h, float r1, float r2, int n);
  void Arrow(float length, float r, int n);
  void CorDeChasse(float length, float r1, float r2, int n);
  void CorDeChassevoid(float length, float r1, float r2, int n);
  void Tore(float R, float r, int n);

  // Spheres and bones (sphere.cpp)
  void Sphere(float r, int n);
  void OpenSphere(float r, int n);
  void OpenSphereTri(float r, int n);
  void OpenSphere2(float r, int n, int flag);
  void OpenSphere2(float r, int n);
  void OpenSphere3(float r, int n, int flag);
  void OpenSphere3(float r, int n);
  void Bone(float length);

  // Arcs (arcs.cpp)
  void Arc(float R, float W, int n);
  void Arc1(float R1, float R2, float H, int n);
  void Arc0(float R, float W, int n);

  // Stairs and tunnels (stairs.cpp)
  void Escalier(float c, float d, float e, float f, int s, float l, float o);
  void Escalier2(float c, float d, float e, float f, int s, float l, float o);
  void Tunnel(float c, float d, float e, int n);
  void Tunnel2(float c, float d, float e, int n);

  // Face centres, collision pre-pass, sphere partition, re-meshing (facecentres.cpp)
  void CalculateFaceCenter();
  void CalculateFaceCenterCalc();
  void CalculateSphereFaceOnCoef1();
  CSpherePartition* CreateSpherePartition(int divisions);
  void TagCoplanarFacesMC(int face, int ref, int region);
  CObject3D* ReMeshByMapping();
  CObject3D* ReArr();
  void InverseOrientation(int flip);
  void InverseOrientation();
  void Extend();

  // Polygon triangulation (triangulation.cpp)
  // (end of polygon triangulation)

  // Vertex welding, doubling, planar split and edge bevel (welding.cpp, bevel.cpp)
  // The welders reorder this object (ReorderY) and overwrite its vertex marks;
  // they return null for faces with corners outside the vertex array.
  CObject3D* ConvertLinearFull(float dist, float mapDist);
  CObject3D* ConvertLinear(float tol);
  CObject3D* Dedouble2();
  CObject3D Dedouble();
  CObject3D* PlanarOptimize();
  void SetF012Near();
  void SetF012NearInv();
  // Changes this object too: it is left welded-reordered and planar-split.
  // Null, with nothing changed, for a size that is negative, NaN or infinite.
  CObject3D* ApplyBevel2(float size);
  CObject3D ApplyBevel(float size);
  // (end of welding and bevel)

  // Welding by rules, contact tests and grid welding (weld_contact.cpp, gridweld.cpp)
  // The windowed welds reorder this object (ReorderY) and return a new object
  // that the caller owns; key frames that are carried follow the kept vertices.
  CObject3D* ConvertLinearNTLV(float c);
  // Null when this object has no face.
  CObject3D* ConvertLinearFullNorm(float c, float d);
  CObject3D* ConvertLinearMap2(float c);
  CObject3D* ConvertLinearSimple(float c);
  CObject3D* ConvertLinearSimple_m(float c, float d);
  // A spatial hash of every vertex position into the vertex's tag2.
  void SetTagTopo();
  // 1 when the edges a-b and c-d lie on one line.
  int EdgeConfondue(CVector a, CVector b, CVector c, CVector d);
  // 1 when a vertex of this object and one of the other lie closer than 0.1 (Calc).
  int Linked(CObject3D* other);
  // Quadratic welds of small meshes; found through the object argument.
  friend CObject3D* _ConvertLinear(CObject3D* obj, float c, float d);
  friend CObject3D* _ConvertLinear(CObject3D* obj);
  friend CObject3D* ConvertConnerie(CObject3D* obj);
  // Welds and merges coplanar faces twice, for meshes made by booleans; obj is unchanged.
  friend CObject3D* _Optimize(CObject3D* obj);
  // Vertices in one cell of a grid of side 1 / c merge; c <= 0 welds nothing.
  CObject3D* Regroupe2(float c);
  CObject3D* Regroupe2();
  CObject3D Regroupe();
  CObject3D* Inverse2();
  CObject3D Inverse();
  CObject3D* Normalize2();
  CObject3D Normalize();
  float CalculateRadius();
  // (end of welding by rules and grid welding)

  // Coplanar face merging (coplanar.cpp)
  // New objects whose flat groups of connected faces are cut again into as few
  // triangles as their outlines need; this object keeps its geometry (its face
  // marks, tags and neighbour fields are overwritten). The caller owns the result.
  // Groups per face tag 0 ... n - 1 (other tags are left out); noColour leaves the
  // vertex colours at zero. Null when a group came out turned against its normal
  // or a face corner is outside the vertex array.
  CObject3D* OptimizeMeshBooleanTag(int n, bool noColour);
  // OptimizeMeshBooleanTag given up (null, *dropped set) once a group's new
  // triangles leave out a corner of the open rim (edges no other face shares)
  // farther than 1.25 SMALLF from the outline that replaces it, with no other
  // point or edge near it: another part meeting the rim there would be met at
  // a gap. The groups along the rim are asked first.
  CObject3D* OptimizeMeshBooleanTagKeepRim(int n, bool noColour, bool* dropped);
  // Tag 0 only; outline points whose tag2 differs from a neighbour's are kept.
  CObject3D* OptimizeMeshBooleanPreserveTag2();
  // Welds coincident vertices of a copy first, then OptimizeMeshBoolean_simple.
  CObject3D* OptimizeMeshBoolean();
  // Every face, grouped by the plain coplanar fill; face tags become the group
  // numbers. Never null (an object without geometry for bad corners).
  CObject3D* OptimizeMeshBoolean_simple();
  // (end of coplanar face merging)

  // Light-map coordinates (lightmapcoords.cpp)
  // Numbers the flat groups in the faces' tag, fits each into a rectangle of its
  // plane and writes Map2 across it. Returns G + 2 records (six CVector each when
  // six is non-zero, else four), zero where not written; the caller releases the
  // array with delete[]. Null when a face index is out of range or memory runs out.
  CVector* CalculateLightmapCoordinates();
  CVector* CalculateLightmapCoordinates(int six);
  // The same over nearly flat groups reached through the face neighbours, with an
  // averaged group normal that alone decides the rectangle's orientation.
  CVector* CalculateLightmapCoordinatesAvg(int six);
  // (end of light-map coordinates)

  // Sub-objects and appending (subobjects.cpp, append.cpp)
  // New objects, owned by the caller, of the faces whose tag equals (or differs
  // from) the argument, or whose nT equals n (n < 0: differs from ~n), with the
  // vertices those faces use, renumbered in source order. The source's vertex tags
  // are left marking the vertices taken. Faces with a corner outside the vertex
  // array are never taken. DuplicateSelected2 gives null when no face is taken;
  // the others give an empty object then.
  CObject3D* DuplicateSelected2(int tag);
  CObject3D* DuplicateSelectedNot2(int tag);
  CObject3D* DuplicateSelected_nT2(int n);
  CObject3D DuplicateSelected(int tag);
  CObject3D DuplicateSelectedNot(int tag);
  CObject3D DuplicateSelected_nT(int n);
  // Drops the vertices that no face uses; every face tag becomes 0.
  void Minimal();
  // Faces of tag 0 and of tag 1 get vertices of their own and new normals; face
  // tag2 becomes the group, tag 0. Faces of other tags are dropped.
  void SmoothingGroupFaces();
  // Appends in place; the other object is read as it is (no placement). Key-frame
  // arrays follow the vertices: appended vertices take their rest position.
  // An other object with a face corner outside its vertex array is refused.
  void Add(CObject3D* other);
  // Other's faces go in front of this object's.
  void AddFirst(CObject3D* other);
  // Only other's faces whose tag equals tag, with the vertices they use.
  void AddSelected(CObject3D* other, int tag);
  // Keeps this object's faces of the tag and appends other, whose vertices take the
  // colour and light-map coordinates of a dropped vertex at the same place.
  void AddOnSelected(CObject3D* other, int tag);
  // A face over existing vertices; refused when an index is outside the array.
  void AddTri(int a, int b, int c);
  void AddTriV(CVector& a, CVector& b, CVector& c);
  // (end of sub-objects and appending)

  // Four-way tessellation, curved patches, corner mapping, inflating (tessellate.cpp, patch.cpp, corner_mapping.cpp, inflate.cpp)
  // The forms ending in 2 return a new object that the caller owns, or null when
  // a face corner is outside the vertex array; the by-value forms then return an
  // empty record. The midpoint of edge e is vertex nVertices + e of the result.
  CObject3D* Tesselate2();
  // Splits the faces whose tag is t, copies the others.
  CObject3D* TesselateSelected2(int t);
  // Cuts the edges whose two end vertices have a non-zero tag.
  CObject3D* SplitEdges2();
  CObject3D Tesselate();
  CObject3D TesselateSelected(int t);
  CObject3D SplitEdges();
  // One level of curved subdivision of the faces with tag t (-1: all), midpoints
  // pushed by factor f. Overwrites this object's corner mapping and reorders it
  // (the weld); null also for an object without faces.
  CObject3D* RTPatchSelected2(int t, float f);
  CObject3D* RTPatch2(float f);
  CObject3D RTPatchSelected(int t, float f);
  CObject3D RTPatch(float f);
  // The subdivision alone; an object whose radius is 0 gets no push.
  CObject3D* RTPatchSelected2Basic(int t, float f);
  // Corner mapping from the vertices' Map; faces with corners outside the vertex
  // array are left alone.
  void SetMappingFacesFromVertices();
  // Gives a corner a vertex of its own wherever its mapping disagrees with its
  // vertex's; key frames follow (a split vertex takes its original's records).
  // Nothing changes when a face corner is outside the vertex array.
  void SetMappingVerticesFromFaces();
  // Four-way split with midpoints moved along the ends' normals by edge length x k;
  // rewrites the vertex tags of this object (weld representatives).
  CObject3D* TesselateInf2(float k);
  // The same for the faces with a non-zero tag, without welding (vertex tags become 1).
  CObject3D* TesselateInfSelected2(float k);
  CObject3D TesselateInf(float k);
  CObject3D TesselateInfSelected(float k);
  // Four-way split with the corners pushed out along their normals by the radius.
  CObject3D* SphereDerivate2();
  CObject3D SphereDerivate();
  // Moves every vertex along its unit normal by d.
  void Displace(float d);
  // (end of four-way tessellation)

  // Tessellation by edge length and at centroids (tessellate_length.cpp, tessellate_centroid.cpp)
  // One pass each; the result is a new object that the caller owns, null (by
  // value: an empty object) when a face corner is outside the vertex array.
  // Edges of length L or more are halved on every face that has an edge longer
  // than L; the face marks (0 whole, 1 three-way, 2 four-way) stay in the
  // source faces' tag2.
  CObject3D* TesselateLength2(float L);
  // Map2 holds light-map coordinates: midpoints take their average.
  CObject3D* TesselateLength2Map2(float L);
  // Only faces whose tag is t; result faces keep their source face's mark in tag2.
  CObject3D* TesselateLengthSelected2(int t, float L);
  // Four-way cut of every face with an edge longer than L, only when the object
  // has at most budget faces (else a plain copy).
  CObject3D* TesselateLengthNb2(float L, int budget);
  // Four-way cut of every face with a squared edge length above L * L; the marks
  // (0 or 1) stay in the source faces' tag.
  CObject3D* TesselateLength42(float L);
  CObject3D TesselateLength(float L);
  CObject3D TesselateLengthSelected(int t, float L);
  CObject3D TesselateLengthNb(float L, int budget);
  CObject3D TesselateLength4(float L);
  // A new vertex at the centroid of each cut face, which becomes three faces.
  CObject3D* Tesselate3();
  CObject3D* TesselateSelected3(int t);
  // Cuts the faces with a squared edge length above L * L, marked 1 in the
  // source faces' tag (others 0).
  CObject3D* TesselateLength32(float L);
  CObject3D TesselateLength3(float L);
  // Shortest face edge (at most sqrt(100000)) and longest (0 without faces),
  // through the face pointers; faces with corners outside the vertex array are
  // left out.
  float MinimalDistance();
  float MaximalDistance();
  // (end of tessellation by edge length)

  // Segment intersection and plane cut (intersection.cpp, planecut.cpp)
  // Segment tests of a-b on the corners' Calc positions, two-sided. A hit leaves
  // HitPoint, HitRatio (0 at a, 1 at b) and HitNormal (the face's NormCalc);
  // KeyRatio takes the distance along the segment of every face that passed the
  // triangle test. A zero-length segment, or one in the face's plane, misses.
  bool IntersectFace(CVector& a, CVector& b, CFace* f);
  // The same, accepting hits up to SMALLF before a or beyond b.
  bool IntersectFaceApprox(CVector& a, CVector& b, CFace* f);
  // The exact test on the corners' Stok0 positions (a second placement that the
  // caller fills); a hit takes n as its HitNormal.
  bool IntersectFaceMatrix(CVector& a, CVector& b, CFace* f, CVector& n);
  // Faces in order: the first hit strictly farther from a than c ends the search
  // (HitFace = its index). Faces with corners outside the vertex array are skipped.
  bool IntersectObjet(CVector& a, CVector& b, CVector& c);
  // The same with the tolerant test; HitFace follows every face that passed it.
  bool IntersectObjetApprox(CVector& a, CVector& b, CVector& c);
  // Writes each face's outward edge vectors (NormCalc x edge) over its Center and
  // corner mapping.
  void PrecomputeSides();
  // Tolerant inside test of p against f (SMALLF2).
  bool FaceApprox(CVector& p, CFace* f);
  // Mapping at p on face nf, from its corners' Map; (0, 0) for a bad face.
  CVector2 CalculateMappingFromPointAndFace(int nf, CVector& p);
  // The part with x0 <= x <= x1 and y0 <= y <= y1 (Stok), every face with texture
  // index n and corner mapping shifted by (-du, -dv).
  CObject3D PortionCarree(float x0, float y0, float x1, float y1, int n, float du, float dv);
  // (end of segment intersection and plane cut)

  // Mapping projections, painting layouts, mapping edits, face groups (mapping_*.cpp, painting.cpp, facegroups.cpp)
  // The projections write Map only, on the vertices of the selected faces (all
  // faces when none is selected); faces with a corner outside the vertex array
  // are left out. A coordinate along an axis without extent is 0.
  // Box of the scope's Stok; mode 0 (x, z), 1 (y, z), 2 (x, y); others do nothing.
  void MappingBoundsFixed(int mode);
  // Box of the scope; each vertex's axis pair by the largest component of its
  // normal (ties go to x, then y).
  void PlanarMappingBound();
  // Box of every vertex, thinnest axis dropped (ties: x, then y); faces looking
  // to its positive side fill the left half. Drops the face selection.
  void PlanarMappingBound2();
  // The given world box (signed extents), thinnest axis dropped; reads Calc.
  // Drops the face selection.
  void PlanarMappingBoundXYZ(CVector min, CVector max);
  // Projection on the oriented box of the scope's faces: u along its first
  // axis, v along the second or, when the third points further down y, the
  // third. Every face and vertex tag ends at 0.
  void PlanarMappingBoundOrtho();
  // Every flat (or connected) group of faces fills the unit square in a frame
  // along one edge of its convex outline; a group without such an outline keeps
  // its mapping. The plain forms end with InvertYMap.
  void PlanarMapping();
  void PlanarMappingRadial();
  void PlanarMappingClose();
  void PlanarMappingCloseRadial();

  // Painting layouts (painting.cpp): every flat group gets its own cell of a
  // square grid over the unit square; margins c, d in texels (0 or less: none).
  // Drop the face selection and set Modified.
  void PlanarMappingBoundPainting(int c, int d);
  // One equal cell a group; returns the 2048 x 2048 RGBA picture of the layout
  // (C allocator, the caller frees it; null when it cannot be allocated).
  unsigned char* PlanarMappingBoundPaintingAvg(int c, int d);

  // Wrapping (mapping_round.cpp). A vertex at the origin gets v = 0.5 from the
  // spherical mapping; a zero extent along the cylinder axis gives v = 0.
  void SphericalMapping();
  void CylindricalMapping();
  void CylindricalMappingOrtho();
  void CylindricalMappingCenter();

  // Mapping edits (mapping_edit.cpp), on the scope. The L forms keep the scope's
  // bounding rectangle; one without width or height is left as it is.
  void RotateLeftMap();
  void RotateRightMap();
  void RotateLeftMapL();
  void RotateRightMapL();
  void RotateMapL(float degrees);
  void InvertXMapL();
  void InvertYMapL();
  void MappingScale(float su, float sv);
  // Every vertex, no scope.
  void ScaleMappingCoordinate(float su, float sv);

  // Connected face groups and vertex masses (facegroups.cpp)
  // Numbers the connected groups of the selected faces (all when none) 1, 2...
  // in tag, other faces 0; returns the number of groups + 1.
  int TagSelectingFacesClose();
  // The same with faces meeting at coincident positions counted as connected.
  int TagSelectingFacesCloseNear();
  // coef of every vertex: the summed lengths of the face edges meeting at it.
  void CalculateVertexMasses();
  // Moves Stok so that the coef-weighted centre is at the origin; nothing when
  // the masses sum to 0.
  void GravityCenter();
  // (end of mapping)
};

// Copies an object name; a name without a terminator in its first 128 bytes becomes "OBJ".
void naming(char* dst, const char* src);
// Bytes of the object's AnimString as it is copied and stored.
int anim_stringlen(const CObject3D* obj);
// Makes one zero-ended text (obj's AnimString) walkable as nKeys names: an
// empty name for each further key, so that anim_stringlen stays inside it.
void PadTextToKeyNames(CObject3D* obj, int nKeys);
// True for every NaN, false for infinities.
bool __nanish(float f);
// Clears the face marks, marks the object modified and recomputes Mini and Maxi.
void ResetWO(CObject3D* obj);
// Side of a light-map tile in texels (16 at start).
extern int SIZE_LIGHTMAPS;
void SetLightMapSize(int n);

// Releases a vertex buffer's back-end resources and deletes it. The rendering
// interface installs the release at start-up; until then buffers are left alone
// (none can exist before it).
typedef void (*FreeVBFunction)(CVertexBuffer* vb);
extern FreeVBFunction FreeVBHook;
void FreeVB(CVertexBuffer* vb);

// Welding by rules for callers without an object to hand (declared as friends in the class).
CObject3D* _ConvertLinear(CObject3D* obj, float c, float d);
CObject3D* _ConvertLinear(CObject3D* obj);
CObject3D* ConvertConnerie(CObject3D* obj);
CObject3D* _Optimize(CObject3D* obj);

// Whether a face's corners index vertices of the object, and whether every face's
// do (also false for negative counts or missing arrays).
bool FaceCornersValid(const CObject3D& o, const CFace& f);
bool AllFaceCornersValid(const CObject3D& o);

// Releases an object completely: Free, the owned members of its physics body, delete.
void DeleteObject(CObject3D* obj);
// Frees the object's morph-key arrays and sets nKeys to 0.
void DropKeys(CObject3D* obj);
// The object-level values a rebuilt object takes from its source: Coo, Rot,
// Params, nPlanes, the first 16 Properties, NurbsLevel, Status to Status4, Env
// and Layer.
void CopyObjectValues(CObject3D* dst, const CObject3D* src);
// Appends to o copies of the n faces of its own listed in faces (increasing,
// corners inside o) with the vertices they use, as AddSelected(o, tag) does for
// the faces of a tag; the vertex tags then mark the copied vertices. An object
// with key frames, or a list that is not of o's faces, is left as it was.
void AppendOwnFaces(CObject3D* o, const int* faces, int n);
// The same for the listed faces of src (which may be o), as o->Add of
// src->DuplicateSelected2 of those faces; src's vertex tags then mark the
// copied vertices. False, with both left as they were, when either has key
// frames or the list is not of src's faces. Without normals, the normals are
// left as copied (zero for the part), for a caller that makes them afresh.
bool AppendFacesOf(CObject3D* o, CObject3D* src, const int* faces, int n, bool normals = true);
// The by-value form of an object made with new: the returned record takes over
// its arrays and the made record is deleted; null gives an empty object.
CObject3D TakeOver(CObject3D* made);
// Installs new vertex and face arrays (deleting the old ones) and drops what
// described the old ones: the coincident-vertex table and the neighbour mark.
void ReplaceArrays(CObject3D* o, CVertex* v, int nv, CFace* f, int nf);
// Gives dst (new, without key frames) src's key frames for its own vertices:
// vertex j takes src's record source[j] when 0 <= source[j] < src's count (and
// src has that key's array), else dst's own Stok and Norm.
void CopyKeys(CObject3D* dst, const CObject3D* src, const int* source);
// The placement baked into the vertices and normals (Set), then Coo and Rot 0.
void BakePlacement(CObject3D* obj);
// nKeys clamped to 0 ... MAX_KEYS.
int KeyCount(const CObject3D* o);
// Rebuilds every key-frame array of o for its current vertex array: vertex j
// takes the old record source[j] when 0 <= source[j] < oldCount (and the old
// array exists), else its own Stok and Norm (its rest position).
void RemapKeys(CObject3D* o, int oldCount, const int* source);

// Placement (placement.cpp)
void ConvertMatrixToEulers(CMatrix m, CObject3D* obj);
void Box(CObject3D* obj, CVector& min, CVector& max);
// Neighbours by position (bounds.cpp)
bool ABClose(CVector& a, CVector& b);
// Re-meshing (facecentres.cpp)
int search_value_in_tab(int* table, int count, int value);
