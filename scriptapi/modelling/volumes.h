// Voxel volumes of the scene scripts: 32 slots of byte grids and 64 banks of
// the whole volume state, painted, combined, smoothed and loaded from ERL
// files; the morph of two slots into the working grid, its polygonisation,
// drawing and upload as an added object. Slot and bank buffers are counted
// references: no release frees a buffer that a slot or bank still holds.
#pragma once

#include "foundation/vector.h"  // Required for: CVector
#include "mesh/volumes/volum.h"  // Required for: CVolum
#include "scriptapi/drawtargets.h"  // Required for: VB_VOLUM

class CVertexBuffer;
struct Variable;

enum {
  VOLUM_SLOTS = 32,
  VOLUM_BANKS = 64,
  VOLUM_MIN_REZ = 3,
  VOLUM_MAX_REZ = 512,
};
// What all the volume buffers may take together.
extern const long long VOLUM_MAX_BYTES;

struct VolumSlot {
  int rez = 0;
  CVector mini = {0, 0, 0}, maxi = {0, 0, 0};
  unsigned char* data = nullptr;  // rez^3 voxels, (x, y, z) at x + rez (y + rez z); counted
};

struct VolumBank {
  VolumSlot slots[VOLUM_SLOTS];
  unsigned char* buferls = nullptr;  // counted
  unsigned char interpol[256 * 256];
  int volum_start = -1;
  float eq = 15.1f;
};

extern VolumSlot erls[VOLUM_SLOTS];
extern VolumBank ERLBankList[VOLUM_BANKS];
extern unsigned char* buferls;
extern unsigned char interpol[256 * 256];
extern int volum_start;
extern float VOLUM_EQ;
extern CVolum VOLUM;
extern CVector VOLUM_COO, VOLUM_ROT, VOLUM_SCALE;
extern int volum_step, volum_stepmax;

// A new counted buffer of bytes (zero-filled, or left as allocated for a caller
// that writes every byte); null when it would pass VOLUM_MAX_BYTES or cannot be allocated.
unsigned char* VolumBufferNew(long long bytes, bool zeroed = true);
// One more holder of a buffer (null is nothing).
void VolumBufferRetain(unsigned char* data);
// One holder fewer: freed with the last; the pointer is cleared.
void VolumBufferRelease(unsigned char*& data);
// Bytes of every live buffer.
long long VolumBufferBytes();

// The 7 x 7 x 7 smoothing of a rez^3 grid into out (rez^3 bytes, not data):
// weights sqrt(1 - min(d / 3, 1)), 5 at the centre, summed in float in the
// order z, y, x of the offsets and divided by the full sum, so the borders
// come out darker.
void SmoothVolum(int rez, const unsigned char* data, unsigned char* out);
// Everything released and every value back to its start.
void VolumReset();

// The scene tabs' part of the volume state (slots, banks, the working grid and
// its table, the polygonised mesh and its buffer, the placement and the step
// morph): each tab keeps its own, exchanged with the globals when it becomes
// current (flag 0: the start values) and released when it is closed.
long VolumesTabBytes();
void SaveVolumesTab(void* block);
void LoadVolumesTab(const void* block, int flag);
void ReleaseVolumesTab(void* block);
// Tabs whose state waits for them.
int VolumesTabsParked();

// Slots, files, painting and combining.
int script_create_volum(Variable* args);
int script_new_volum(Variable* args);
int script_load_volum(Variable* args);
int script_smooth_volum(Variable* args);
int script_clear_volum(Variable* args);
int script_getREZ_volum(Variable* args);
int script_setmin_volum(Variable* args);
int script_setmax_volum(Variable* args);
int script_getmin_volum(Variable* args);
int script_getmax_volum(Variable* args);
int script_store_volum(Variable* args);
int script_read_volum(Variable* args);
int script_poke_volum(Variable* args);
int script_patch_volum(Variable* args);
int script_peek_volum(Variable* args);
int script_poke_volumV(Variable* args);
int script_peek_volumV(Variable* args);
int script_line_volum(Variable* args);
int script_cube_volum(Variable* args);
int script_ball_volum(Variable* args);
int script_bool_add_volum(Variable* args);
int script_bool_sub_volum(Variable* args);
int script_bool_adds_volum(Variable* args);
int script_bool_subs_volum(Variable* args);

// Morphing, polygonisation, drawing and upload.
int script_init_volum(Variable* args);
int script_init_volum2(Variable* args);
int script_free_volum(Variable* args);
int script_seteq_volum(Variable* args);
int script_volum_iter(Variable* args);
int script_volum_xyz(Variable* args);
int script_volum_rotxyz(Variable* args);
int script_scale_volum(Variable* args);
int script_interpol_volum(Variable* args);
int script_interpol_volum_step1(Variable* args);
int script_draw_volum(Variable* args);
int script_draw_volum_shader(Variable* args);
int script_upload_volum(Variable* args);
