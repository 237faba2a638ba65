// Drawing replicas into the icon surface and posing added objects.
// QuickDrawSecondary and PoseAdded are declared in tools.h, PoseAddedDraw in
// placingtools.h.
#pragma once

class CObject3D;

// Renders the object alone, turning by `angle` about y, into the first
// secondary surface, framed from its local vertices; its radius is recomputed
// and stored. The viewport (RENDERX x RENDERY), the projection matrix loaded
// before and the view (MVIEW) are put back.
// Until the scene has its bump-without-daylight ambient effect, the surface is
// only cleared. Nothing for a null object.
void ReplicateDrawSecondary(CObject3D* obj);

// 1 once the full added table refused a placement: the message is shown once a run.
extern int POZADDED_FULL_SHOWN;
// A placement that would append to a full added table: false, with the
// table's message the first time. True while there is room.
bool AddedRoomForPose();
