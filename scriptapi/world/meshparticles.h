// Fire particles laid in a lattice over the faces of the scene's meshes: one
// mesh at a time from working positions, the four ways of placing them first,
// and the petalsGenerate walk over world objects, added objects and clones.
#pragma once

#include "foundation/vector.h"
#include "scene/particlebanks.h"

class CObject3D;
class Fonction;
struct CFace;
struct Variable;

// The colour factor is COLOR_PARTICLES (scriptapi/script_anim.h).
extern int GETMAP_PARTICLES;
extern int NT_PARTICLES;  // 1022 at start
extern Fonction* processs_vertices_function;

// Rows a face may have, and adds one petalsGenerate may make.
enum { PARTICLES_MAX_ROWS = 4096, PARTICLES_MAX_ADDS = 1 << 24 };

// Working positions (one a vertex) and the faces that emit (non-zero), kept
// beside the mesh so that the mesh itself is left as it was.
struct MeshSamples {
  CVector* work = nullptr;
  unsigned char* tagged = nullptr;
  int vertices = 0, faces = 0;
  explicit MeshSamples(const CObject3D* mesh);
  ~MeshSamples();
  MeshSamples(const MeshSamples&) = delete;
  MeshSamples& operator=(const MeshSamples&) = delete;
};

// Emits over the tagged faces: n x n points a face, n = |B - A| x density (at
// most 4,096), rows along A-B shrinking towards B; the colour and kind follow
// GETMAP_PARTICLES. *budget is the adds left; false once it ran out.
bool AddParticles(particules* s, const CObject3D* mesh, const MeshSamples& m, float density, long long* budget);
bool AddParticlesCalc(particules* s, const CObject3D* mesh, float density, long long* budget);
bool AddParticlesCooRot(particules* s, const CObject3D* mesh, float density, const CVector& pos, const CVector& rot,
                        long long* budget);
bool AddParticlesMorph(particules* s, const CObject3D* mesh, float density, int key1, int key2, float blend,
                       const CVector& pos, const CVector& rot, long long* budget);
// The face's area on the working positions; 0 for a degenerate one.
float Area0(const CFace* f, const MeshSamples& m);

// The scene walk of petalsGenerate into the system.
void GenerateParticles(particules* s, float density);

int script_generate_particles(Variable* args);
int script_set_func_vertices_fbx(Variable* args);
