// The script API's interface: the shared 2D triangle batch and the thick lines
// and circles drawn with it, which scripts and the gizmo draw.
#pragma once

// The batch's room in triangles; triangle i uses vertices 3i to 3i + 2.
enum { TRIMC_MAX_TRIANGLES = 4096 };

// Makes the batch (Render.triangleBatch) when it does not exist yet and video
// is set up. False when there is no batch.
bool InitTriMC();
// Appends one triangle (corners, their texture coordinates, one colour) at the
// current 2D offset, depth 0.5. A full batch is drawn first.
void TriMC(float x1, float y1, float x2, float y2, float x3, float y3, float s1, float t1, float s2, float t2, float s3,
           float t3, float r, float g, float b, float a);
// Draws the batch in one call with the alpha-tested 2D quad effect and empties it.
void DoTriMC();

// Slices of each half-disc cap for the larger radius: trunc(R * 0.125 + 4),
// at most 2047 so that a figure fits the batch; 4 for an undefined radius.
int StrokeCapSlices(float r1, float r2);

// A line from (x1, y1), radius r1, to (x2, y2), radius r2, with half-disc caps,
// in one draw with the white texture 1023. Leaves the depth test and blending off.
// Ends that coincide take the direction (1, 0).
void Drawlinestuff(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a);
// The same body as one textured quad with the current texture: the first texture
// coordinate along the line (tex) or across it (tex2).
void Drawlinestufftex(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a);
void Drawlinestufftex2(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a);
// The textured quad extended by the radius r1 beyond both ends, drawn triangle by
// triangle at once.
void DrawlinestufftexR(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a);
void Drawlinestufftex2R(float x1, float y1, float x2, float y2, float r1, float r2, float r, float g, float b, float a);
// A circle outline of 64 queued 2D lines, and a filled circle of 64 triangles in one draw.
void DrawCircleOutline(float x, float y, float radius, float r, float g, float b);
void DrawCircleFilled(float x, float y, float radius, float r, float g, float b, float a);
