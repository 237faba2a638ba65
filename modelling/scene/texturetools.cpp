// Texture tools on the editor's scene: the noise texture and the super-rendered
// refresh of added objects.
#include "modelling/scene/texturetools.h"

#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "scene/qel.h"

unsigned char ptr_rand[NOISE_BYTES * 4];
unsigned char ptr_rand_backup[NOISE_BYTES * 4];

void RandomTexture() {
  for (int k = 0; k < NOISE_BYTES; ++k) {
    ptr_rand[4 * k] = noise[k];
    ptr_rand[4 * k + 1] = ptr_rand[4 * k + 2] = ptr_rand[4 * k + 3] = 0;
  }
  for (int y = 0; y < NOISE_SIZE; ++y)
    for (int x = 0; x < NOISE_SIZE; ++x) {
      const int to = ((y + PRIME2) % NOISE_SIZE) * NOISE_SIZE + (x + PRIME1) % NOISE_SIZE;
      ptr_rand[4 * to + 1] = ptr_rand[4 * (y * NOISE_SIZE + x)];
    }
  memcpy(ptr_rand_backup, ptr_rand, sizeof ptr_rand_backup);
}

void UpdateAddedSuperRendu() {
  if (!Scene.SuperRendu) return;
  const int count = Scene.nbAdded < SCENE_OBJECTS ? Scene.nbAdded : SCENE_OBJECTS;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = Scene.Added[i];
    if (!o || !o->Modified) continue;
    o->Modified = 0;
    if (o->Impostor >= 0) continue;
    // The objects sharing i's geometry drop what they held first: their own
    // buffers are released, i's are only forgotten.
    for (int j = 0; j < count; ++j)
      if (j != i && Scene.Added[j] && Scene.Added[j]->Impostor == i) Scene.KillAddedVB(j);
    Scene.KillAddedVB(i);
    Scene.CreateVertexBufferAdded(i, 0);
    for (int j = 0; j < count; ++j)
      if (j != i && Scene.Added[j] && Scene.Added[j]->Impostor == i) {
        Scene.AddedVB[j] = Scene.AddedVB[i];
        Scene.AddedEdgesVB[j] = Scene.AddedEdgesVB[i];
      }
  }
}
