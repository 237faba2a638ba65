// The lights in the 3D view: a glowing sprite at every light, its two range
// circles while editing, a yellow ring round the edited light, and bulb icons
// for the lights and for the added objects that carry dynamic lights.
#pragma once

// Segments of a screen circle of radius `radius` on a view `width` pixels wide:
// 16 to 100, more as the circle grows against the view.
int LightCircleSegments(float radius, float width);

// Draws the light markers of the frame. The frame calls it after the scene and
// the clones, only while the scene is drawn at all.
void DrawLightMarkers();
