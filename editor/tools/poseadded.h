// Drawing replicas into the icon surface and posing added objects.
#pragma once

class CObject3D;

// Renders the object alone into the first secondary surface.
void ReplicateDrawSecondary(CObject3D* obj);
