// Mapping steps that the quick mapping commands and the MAPPER lines share.
#include "editor/textcommands/mappingsteps.h"

#include "mesh/object/object3d.h"

void MappingHalfAndUp(CObject3D* o) {
  o->MappingScale(1.0f, 0.5f);
  // MappingScale leaves the work mark on exactly the vertices it scaled.
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag != 0) o->Vertices[i].Map.v += 0.5f;
}
