// Vertex selections made from a mesh's shape (not computed yet).
#include "modelling/scene/vertexselection.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

void SelectVerticesOnContours(CObject3D*) { POK_INFO("There is nothing to do with your selection."); }

void VerticesCloseToFaces(CObject3D*, float) { POK_INFO("There is nothing to do with your selection."); }
