// Render states of the interface: the 256-entry state stack, SetParams with its
// table of kinds and values, the initial states and the device queries.
#include <string.h>  // Required for: memset()

#include "render/api.h"
#include "render/backend.h"

// ---------------------------------------------------------------------------
// The state stack.

CStatement::CStatement() { memset(states, 0, sizeof states); }

CStatement::~CStatement() { memset(states, 0, sizeof states); }

void CStatement::add(unsigned char n) { states[n].active = 1; }

void CStatement::add(unsigned char n, int v) {
  states[n].value = v;
  states[n].saved = v;
  states[n].active = 1;
}

void CStatement::set(unsigned char n, int v) {
  if (states[n].active) states[n].value = v;
}

int CStatement::getState(unsigned char n) const { return states[n].active ? states[n].value : RENDER_UNSET; }

void CStatement::save() {
  for (CState& s : states)
    if (s.active) s.saved = s.value;
}

void CStatement::restore() {
  for (CState& s : states)
    if (s.active) s.value = s.saved;
}

// ---------------------------------------------------------------------------
// SetParams.

namespace {

// An assignment from the table: the entry becomes active, its saved value stays.
inline void Put(CStatement* s, unsigned char n, int v) {
  s->add(n);
  s->set(n, v);
}

// Surface n of a target code 50038 + n, or -1 when the code names no surface.
int SurfaceOf(int code) {
  // Compared before subtracting: a script may pass any value, INT_MIN included.
  if (code < RENDER_TARGET_SURFACE || code >= RENDER_TARGET_SURFACE + RENDER_SURFACES) return -1;
  return code - RENDER_TARGET_SURFACE;
}

void Blend(bool on, int source, int destination) { MTLSetAlphaBlending(on, source, destination); }
void Mask(bool on) { MTLColorMask(on, on, on, on); }
void Z(int kind, int code) { MTLSetZBufferStencil(kind, code); }

// Blending modes 0 to 5 of kind 6: the value, then the factors sent.
struct BlendMode {
  int value;
  bool on;
  int source, destination;
};
const BlendMode kBlendModes[6] = {{0, false, 0, 0}, {1, true, 3, 4},  {18, true, 3, 2},
                                  {71, true, 4, 3}, {62, true, 9, 1}, {104, true, 2, 2}};

// Kind 9 in the OpenGL flavour: the back end binds the target and sets the whole
// target as viewport (the window's scissor too) and turns depth test and writing
// on; a write mode goes to the back end as one call.
void TargetOrWriteModeGL(C3DAPIBASE* api, int value) {
  const int n = SurfaceOf(value);
  if (value == RENDER_TARGET_WINDOW || n >= 0) {
    Put(api, 74, value);
    api->surface = n;  // -1 for the window
    const float w = (float)(n >= 0 ? api->secondaryWidth[n] : api->width);
    const float h = (float)(n >= 0 ? api->secondaryHeight[n] : api->height);
    MTLSetRenderTarget(value);
    const float whole[6] = {0, 0, w, h, 0, 1};
    memcpy(api->viewport, whole, sizeof api->viewport);
    api->BuildScreen(0, 0, w, h, 0, 1);
    api->BuildProj2D(w, h);
    return;
  }
  switch (value) {
    case 19:
    case 34:
      // Stencil-only passes: nothing without a stencil buffer.
      if (!api->stencilOn) return;
      Put(api, 85, value == 34 ? 1 : 0);
      C3DAPIBASE_ZBUFFER_TEST_STENCIL = value == 34 ? 1 : 0;
      break;
    case 20:
      Put(api, 78, 0);
      break;
    case 21:
    case 35:
    case 70:
      break;
    default:
      return;
  }
  Put(api, 104, value);
  MTLSetWriteMode(value, api->stencilOn);
}

}  // namespace

void C3DAPIBASE::SetParams(int kind, int value) {
  if (paramsObserver) paramsObserver(kind, value);
  if (!drawingLines) UpdateLines();

  switch (kind) {
    case 1:
      // Any value is recorded and sent: 0 off, 1 on, 17 test without writing and
      // 256 to 263 the compare functions; the back end ignores the others.
      Flush();
      Put(this, 81, value);
      Z(1, value);
      return;

    case 4:
      // OpenGL flushes for any value; the editor only for the values it knows.
      if (RenderOpenGL() || value == 0 || value == 1 || value == 4 || value == 5) Flush();
      if (value == 0 || value == 1) {
        MTLSetCull(value);
        Put(this, 80, -1);
      } else if (value == 4 || value == 5) {
        // The two facing modes: the back end only hears of a change.
        const int facing = value == 4 ? 0 : 1;
        if (getState(80) != facing) {
          Put(this, 80, facing);
          MTLSetCull(value == 4 ? 5 : 4);
        }
      }
      return;

    case 5:
      if (value == 96) multiMode = 1;
      else if (value == 6) multiMode = 0;
      if (RenderOpenGL()) MTLSetTextureUnitMode(0, value);
      return;

    case 6:
      if (value == 106) {
        Flush();
        Put(this, 105, 1 - states[105].value);
        return;
      }
      for (int mode = 0; mode < 6; ++mode) {
        const BlendMode& b = kBlendModes[mode];
        if (b.value != value) continue;
        if (getState(78) == mode) return;
        Flush();
        Blend(b.on, b.source, b.destination);
        Put(this, 78, mode);
        return;
      }
      return;

    case 7:
      switch (value) {
        case 8: Put(this, 89, 1); break;
        case 9: Put(this, 89, 0); break;
        case 11: Put(this, 90, 1); break;
        case 12: Put(this, 90, 0); break;
        case 15: Put(this, 88, 1); break;
        case 16: Put(this, 88, 0); break;
        case 79: Put(this, 87, 0); break;
        case 80: Put(this, 87, 1); break;
        default: break;
      }
      return;

    case 8:
      if (value == 0) {
        secondaryOn = 0;
      } else if (value == 1) {
        secondaryOn = 1;
        secondaryCount = 1;
      } else if (value == 36 || value == 37) {
        Put(this, 77, value == 36 ? 1 : 0);
      } else if (SurfaceOf(value) >= 0) {
        secondaryCount = SurfaceOf(value) + 1;
        secondaryOn = 1;
      }
      return;

    case 9:
      Flush();
      if (RenderOpenGL()) {
        TargetOrWriteModeGL(this, value);
        return;
      }
      if (value == RENDER_TARGET_WINDOW) {
        const bool wasWindow = getState(74) == RENDER_TARGET_WINDOW;
        Z(1, 1);
        Put(this, 74, RENDER_TARGET_WINDOW);
        surface = -1;
        if (!wasWindow) MTLSetRenderTarget(RENDER_TARGET_WINDOW);
        BuildScreen(0, 0, (float)width, (float)height, 0, 1);
        BuildProj2D((float)width, (float)height);
        if (!wasWindow) {
          const float window[6] = {0, 0, (float)width, (float)height, 0, 1};
          memcpy(viewport, window, sizeof viewport);
        }
        MTLSetViewport(viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]);
      } else if (SurfaceOf(value) >= 0) {
        const int n = SurfaceOf(value);
        Z(1, 1);
        Put(this, 74, value);
        surface = n;
        MTLSetRenderTarget(value);
        BuildScreen(0, 0, (float)secondaryWidth[n], (float)secondaryHeight[n], 0, 1);
        BuildProj2D((float)secondaryWidth[n], (float)secondaryHeight[n]);
        const float* v = secondaryViewports[n];
        MTLSetViewport(v[0], v[1], v[0] + v[2], v[1] + v[3]);
      } else {
        // Stencil passes. Without a stencil buffer their stencil steps do nothing.
        switch (value) {
          case 19:
            if (stencilOn) {
              Put(this, 104, 19);
              Put(this, 85, 0);
              C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
              Z(1, 1);
              Z(12, 258);
            }
            Blend(true, 1, 2);
            Mask(false);
            break;
          case 20:
            Put(this, 78, 0);
            Blend(false, 0, 0);
            Z(1, 1);
            if (stencilOn) {
              Z(12, 258);
              Z(12, 265);
            }
            Mask(true);
            Put(this, 104, 20);
            break;
          case 21:
            Put(this, 104, 21);
            Mask(true);
            Blend(false, 0, 0);
            Z(1, 1);
            Z(1, 17);
            if (stencilOn) Z(12, 258);
            if (!stencilOn) Blend(true, 1, 2);
            break;
          case 34:
            Mask(false);
            if (stencilOn) {
              Put(this, 104, 34);
              Put(this, 85, 1);
              C3DAPIBASE_ZBUFFER_TEST_STENCIL = 1;
              Z(1, 0);
            }
            Blend(true, 1, 2);
            break;
          case 35:
            Put(this, 104, 35);
            Blend(true, 1, 2);
            if (stencilOn) Z(12, 258);
            Z(1, 1);
            Mask(false);
            break;
          case 70:
            Put(this, 104, 70);
            Mask(false);
            Blend(false, 0, 0);
            Z(1, 1);
            if (stencilOn) Z(12, 258);
            if (!stencilOn) Blend(true, 1, 2);
            break;
          default:
            break;
        }
      }
      return;

    case 10:
      lighting = value == 1;
      return;

    case 11:
      if (value != zBias) {
        zBias = value;
        MTLZBias(value);
      }
      return;

    case 12:
      // Any stencil code is sent (107 and 108 are the shadow-volume set-ups); the
      // back end ignores codes it does not know.
      if (stencilOn) Z(12, value);
      return;

    case 14:
      if (value == 96) multiMode2 = 1;
      else if (value == 6) multiMode2 = 0;
      if (RenderOpenGL()) MTLSetTextureUnitMode(1, value);
      return;

    case 15:
      if (value == 0) {
        specularOn = 0;
      } else if (value == 1) {
        specularOn = 1;
      } else if (value == 67) {
        specularOn = 1;
        lighting = 1;
      }
      return;

    case 16:
      if (value == 63 || value == 64) Put(this, 75, value == 63 ? 0 : 1);
      return;

    case 17:
      if (value == 65 || value == 66) Put(this, 69, value == 65 ? 1 : 0);
      return;

    case 18:
      if (value == 65) Put(this, 100, 1);
      else if (value == 67) Put(this, 100, 2);
      else if (value == 66) Put(this, 100, 0);
      return;

    case 19:
      Put(this, 101, value == 68);
      return;

    case 20:
      bumpBase = value;
      return;

    case 21:
      if (value == 264) {
        alphaTest = 1;
      } else if (value == 265) {
        alphaTest = 0;
        alphaRef = 0;
      } else if (value >= 0 && value <= 255) {
        alphaRef = (float)value * (1.0f / 255.0f);
      }
      if (!RenderOpenGL()) MTLSetAlphaTest(alphaTest, alphaRef);
      return;

    case 22:
      if (value == 0 || value == 1) Put(this, 82, value);
      return;

    case 24:
      switch (value) {
        case 76:
          MTLSetAlgo(1);
          Put(this, 70, 1);
          break;
        case 77: Put(this, 70, 2); break;
        case 88:
          MTLSetAlgo(0);
          Put(this, 70, 0);
          G_VertexProgram_ShadowVolume = 0;
          break;
        case 105:
          Put(this, 70, 0);
          G_VertexProgram_ShadowVolume = 1;
          break;
        case 94: Put(this, 72, 1); break;
        case 95: Put(this, 72, 0); break;
        default: break;
      }
      return;

    case 28:
      switch (value) {
        case 81: Put(this, 76, 1); break;
        case 82: Put(this, 76, 0); break;
        case 83: Put(this, 76, 2); break;
        case 84: Put(this, 76, 3); break;
        default: break;
      }
      return;

    case 29:
      if (value == 87 || value == 86) Put(this, 86, value == 86 ? 1 : 0);
      return;

    case 30:
      if (value == 0 || value == 1) Put(this, 103, value);
      return;

    case 33:
      if (value == 93 || value == 92) Put(this, 73, value == 92 ? 1 : 0);
      return;

    case 35:
      Put(this, 66, value >= 1 && value <= 15 ? value : 1);
      return;

    case 36:
      if (value == 265 || value == 264) Put(this, 102, value == 264 ? 1 : 0);
      return;

    case 37:
      // The fill mode of the triangles that follow: 333 their edges, 334 filled.
      if (value == 333 || value == 334) {
        Flush();
        MTLFillMode(value);
      }
      return;

    default:
      return;
  }
}

// ---------------------------------------------------------------------------
// Initial states and queries.

void C3DAPIBASE::Stating() {
  static const int kInitial[][2] = {
      {65, 0},  {66, 1},  {68, 256}, {69, 1},  {70, 0},  {71, 0},  {72, 1},   {73, 0},   {74, 13},
      {75, 1},  {76, 1},  {77, 1},   {78, 0},  {79, 0},  {80, 0},  {81, 1},   {82, 1},   {83, 0},
      {84, 0},  {85, 0},  {86, 1},   {87, 0},  {88, 0},  {89, 0},  {90, 0},   {97, 0},   {98, 0},
      {99, 0},  {100, 1}, {101, 1},  {102, 1}, {104, 20}, {105, 0}, {106, 0},
  };
  for (const auto& s : kInitial) add((unsigned char)s[0], s[1]);
  C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
}

bool C3DAPIBASE::CheckDevice(int what) {
  switch (what) {
    case 1: return stencilOn != 0;
    case 2: return G_Multitexture != 0;
    case 3: return secondaryOn != 0;
    case 4: return G_Dot3 != 0;
    case 5: return G_PS != 0;
    case 6: return states[68].active && states[68].value >= 257;
    default: return false;
  }
}

void C3DAPIBASE::SaveStates() { memcpy(savedTextures, textures, sizeof savedTextures); }

void C3DAPIBASE::ReloadStates() { memcpy(textures, savedTextures, sizeof textures); }

void C3DAPIBASE::BumpMappingStates() {}
