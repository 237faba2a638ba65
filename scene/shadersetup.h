// Per-group callbacks that the whole-scene passes install while they draw grouped
// vertex buffers: the context functions of an effect context and the light-map
// selectors of the rendering interface's kind-0 fixed context.
#pragma once

class CVertexBuffer;

// Context functions (CContextEffectParameters::setContextFunction): texture is the
// group's texture number, lights its light bits (which of the object's three
// lights reach it). They bind "Tex" (texture + TAG_SMOOTH_DECALNT) and, but for
// smoothing_settex, "Bump" (texture + 448); the result says whether the group is
// drawn: always, or for set1, set2 and set4 only while bit 0, 1 or 2 of lights is set.
bool smoothing_set00(CVertexBuffer* effect, int texture, int second, int lights);
bool smoothing_settex(CVertexBuffer* effect, int texture, int second, int lights);
bool smoothing_set1(CVertexBuffer* effect, int texture, int second, int lights);
bool smoothing_set2(CVertexBuffer* effect, int texture, int second, int lights);
bool smoothing_set4(CVertexBuffer* effect, int texture, int second, int lights);
bool smoothing_set_ambient(CVertexBuffer* effect, int texture, int second, int lights);

// Light-map selectors (C3DAPIBASE::SetFixedContextParameters(0, ...)): the light
// map the group is drawn with in place of its own, lightmap, which is the map of
// the light set lights (bits 1, 2 and 4: the object's first, second and third
// light). The map of the same group without light b lies P[lights] - P[lights - b]
// places before, P = (-1, 0, 2, 3, 4, 5, 6, 7); 0 is the map without any light,
// and the "a" forms use 3 for it. lights outside 0 to 7 keep lightmap.
int worldpart_without_light_0(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_1(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_2(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_01(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_0a(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_1a(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_2a(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_without_light_01a(int texture, int second, int lightmap, int fourth, int lights);
// Always 1024.
int envmapping_shadow(int texture, int second, int lightmap, int fourth, int lights);
// Bit 0, 1 or 2 of lights (1 or 0).
int worldpart_test_draw0(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_test_draw1(int texture, int second, int lightmap, int fourth, int lights);
int worldpart_test_draw2(int texture, int second, int lightmap, int fourth, int lights);
