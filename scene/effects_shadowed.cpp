// Shadowed and spot forms of the lit effects of world, added and morphing objects:
// one or four shadow maps with hard or soft edges, spot lights with and without a
// projected texture, and the ambient drawn only where the surface is in shadow.
//
// Each text is put together once, at start-up, from the sections of its base and
// the form's defines, coordinate sets and pixel-stage test. The shadow maps hold
// the light depth packed by ValueToRGB; the pixel stages read it with RGBToValue
// (or through CalculateShadowMapping, which does the same).
#include <string>

#include "scene/effectsources.h"

namespace {

enum Base {
  POINT_LIGHT,  // per-pixel point light, term doubled (world objects)
  ADDED,        // the same, term not doubled (added objects)
  DIRECTIONAL,  // per-pixel directional light
  MIX,          // directional light and ambient in one opaque pass
  AMBIENT,      // ambient only where the surface is in shadow
  PER_VERTEX,   // per-vertex point light of morphing objects
  PER_VERTEX_PLAIN,  // the same with the normal turned over
};

enum Form { ONE, FOURTY, ONE_SOFT, FOURTY_SOFT, SPOT, SPOT_SOFT, SPOTM, SPOTM_SOFT, SPM };

bool Soft(Form f) { return f == ONE_SOFT || f == FOURTY_SOFT || f == SPOT_SOFT || f == SPOTM_SOFT; }
bool Four(Form f) { return f == FOURTY || f == FOURTY_SOFT; }
bool Projected(Form f) { return f == SPOTM || f == SPOTM_SOFT || f == SPM; }
bool Shadowed(Form f) { return f != SPM; }
int Maps(Form f) { return Four(f) ? 4 : Shadowed(f) ? 1 : 0; }
bool PerVertex(Base b) { return b == PER_VERTEX || b == PER_VERTEX_PLAIN; }
bool PointPerPixel(Base b) { return b == POINT_LIGHT || b == ADDED; }

std::string Num(int i) { return std::to_string(i); }

// ---------------------------------------------------------------------------
// Defines.

std::string Defines(Base b, bool morph, Form f) {
  std::string d = "[DEFINES]\n";
  if (PerVertex(b)) d += "CONST zero;\nCONST one=1.0,1.0,1.0,1.0;\n";
  if (PerVertex(b) || PointPerPixel(b)) d += "CONST med=0.5,0.5,0.5,0.0;\n";
  d += "TEXTURE Tex;\nTEXTURE Bump;\n";
  if (Four(f)) {
    for (int i = 1; i <= 4; ++i) d += "TEXTURE Shd" + Num(i) + ";\n";
  } else if (Shadowed(f)) {
    d += "TEXTURE Shd;\n";
  }
  if (Projected(f)) d += "TEXTURE Spot;\n";
  d += "MATRIX WORLD;\nMATRIX REFLEC;\nMATRIX VIEWPROJ;\n";
  if (Four(f)) {
    for (int i = 1; i <= 4; ++i) d += "MATRIX REF" + Num(i) + ";\n";
  } else {
    d += "MATRIX REF;\n";
  }
  switch (b) {
    case POINT_LIGHT:
    case ADDED:
      d += "VECTOR Light;\nPSVECTOR Color;\nVECTOR Attenuation;\nPSVECTOR Range;\n";
      break;
    case DIRECTIONAL:
      d += "VECTOR LightDir;\nPSVECTOR Color;\n";
      break;
    case MIX:
      d += f == ONE ? "VECTOR LightDir;\nVECTOR Color;\n" : "VECTOR LightDir;\nPSVECTOR Color;\n";
      d += "PSVECTOR Ambient;\n";
      break;
    case AMBIENT:
      d += "PSVECTOR Ambient;\n";
      break;
    default:
      d += "VECTOR Light;\nVECTOR Color;\nVECTOR Attenuation;\nVECTOR Range;\n";
  }
  if (morph) d += "VECTOR Interpolant;\n";
  if (Shadowed(f)) d += "VECTOR LIGHTPOS;\nVECTOR MULTI;\n";
  if (f == FOURTY_SOFT || f == SPOT_SOFT || f == SPOTM_SOFT) d += "PSVECTOR FALLOFF;\n";
  if (Projected(f)) d += "PSVECTOR Radius;\n";
  d += "VECTOR VSParams;\nPSVECTOR PSParams;\n";
  if (b != AMBIENT && !PerVertex(b)) d += "PSCONST value_zero=0.0,0.0,0.0,0.0;\nPSCONST value_one=1.0,1.0,1.0,0.0;\n";
  if (Soft(f)) d += "PSCONST pszero=0.0,0.0,0.0,0.0;\nPSCONST psone=1.0,1.0,1.0,1.0;\n";
  return d;
}

// ---------------------------------------------------------------------------
// Vertex stage.

// The coordinate set of the first map: after the base's own sets.
int FirstMapSet(Base b) { return b == AMBIENT || PerVertex(b) ? 1 : 2; }

std::string Position(Base b, bool morph) {
  std::string s = "[POSITION]\n";
  if (morph) {
    s += "p = interpolate(iPos,iPos2,Interpolant,WORLD);\n";
    if (b != AMBIENT) s += "nrm = normal_interpolate(iNorm,iNorm2,Interpolant,WORLD);\nnrm = normalise(nrm);\n";
  } else {
    s += "p = iPos *4 WORLD;\n";
    if (b != AMBIENT) s += "nrm = iNorm *3 WORLD;\n";
  }
  if (b == PER_VERTEX_PLAIN) s += "nrm = -nrm;\n";
  if (b != AMBIENT) s += "nrm.w = 0.0;\n";
  s += "q = p *4 REFLEC;\noPos = q *4 VIEWPROJ;\n";
  return s;
}

// The light vector in the normal's frame, packed into the diffuse output for the
// point-light texts; the per-vertex light colour and packed frame vector for the
// morph texts; the mixed text's light colour.
std::string Colours(Base b, Form f) {
  std::string s;
  if (PointPerPixel(b)) {
    s += "[DIFFUSE]\n"
         "u = Light - p;\n"
         "u.w = 0.0;\n"
         "l = normalize(u);\n"
         "w = RelativeToNormal(l,nrm);\n"
         "w = med + med * w;\n"
         "oDiffuse = w;\n";
  } else if (b == MIX && f == ONE) {
    s += "[DIFFUSE]\noDiffuse = Color;\n";
  } else if (PerVertex(b)) {
    // Spot texts with a projected texture light without distance attenuation.
    s += "[DIFFUSE]\n"
         "u = Light - p;\n"
         "u.w = 0.0;\n"
         "e.w = norm(u.xyz);\n"
         "l = u / e.w;\n"
         "w = RelativeToNormal(l,nrm);\n";
    if (Projected(f)) {
      s += "a.x = w.z;\n";
    } else {
      s += "e = FallOffRange(Range);\n"
           "a.x = Attenuation.x / e.w;\n"
           "a.x = a.x * e.z;\n"
           "a.x = a.x * w.z;\n";
    }
    s += "a.x = max(a.x, 0.0);\n"
         "a.x = min(a.x, 1.0);\n"
         "cl = Color * a.x;\n"
         "cl.w = 1.0;\n"
         "oDiffuse = cl;\n"
         "[SPECULAR]\n"
         "h = med + med * w;\n"
         "oSpecular = h;\n";
  }
  return s;
}

std::string Mapping(Base b, Form f) {
  std::string s = "[MAPPING0]\n";
  if (Shadowed(f)) {
    s += "m.xy = iTexture0.xy;\n"
         "g = p - LIGHTPOS;\n"
         "g.x = norm(g.xyz);\n"
         "m.z = MULTI.x * g.x;\n"
         "m.z = m.z - MULTI.z;\n";
    s += f == ONE_SOFT ? "m.w = MULTI.y;\n" : "m.w = 1.0;\n";
    s += "oTexture0 = m;\n";
  } else {
    s += "oTexture0.xy = iTexture0.xy;\n";
  }
  if (f == SPM) {
    s += "[MAPPING1]\nj = p *4 REF;\noTexture1 = j;\n";
    return s;
  }
  if (PointPerPixel(b)) {
    s += "[MAPPING1]\nv = p - Light;\nv.w = Attenuation.x;\noTexture1 = v;\n";
  } else if (b == DIRECTIONAL || b == MIX) {
    s += "[MAPPING1]\n"
         "u = normalize(LightDir);\n"
         "u.w = 0.0;\n"
         "w = RelativeToNormal(u,nrm);\n"
         "oTexture1 = w;\n";
  }
  int first = FirstMapSet(b);
  for (int i = 0; i < Maps(f); ++i) {
    std::string set = Num(first + i);
    std::string ref = Four(f) ? "REF" + Num(i + 1) : "REF";
    s += "[MAPPING" + set + "]\nj" + Num(i) + " = p *4 " + ref + ";\noTexture" + set + " = j" + Num(i) + ";\n";
  }
  return s;
}

// ---------------------------------------------------------------------------
// Pixel stage: the shadow tests and the soft kernels.

// One tap of a ring: 1 in tk.x when the map at the centre plus (dx, dy) x o.x holds
// a depth at or in front of the pixel's, 0 outside the map; added to cnt.x.
std::string Tap(int sampler, const char* coordinates, int dx, int dy) {
  std::string c = coordinates;
  std::string s = "u = " + c + ";\n";
  if (dx) s += std::string("u.x = ") + c + ".x " + (dx > 0 ? "+" : "-") + " o.x;\n";
  if (dy) s += std::string("u.y = ") + c + ".y " + (dy > 0 ? "+" : "-") + " o.x;\n";
  s += "tx = sample(" + Num(sampler) + ", u);\n"
       "tv = RGBToValue(tx);\n"
       "tk.x = sge(lz.x, tv.x);\n"
       "tk.x = BoundsViewAffect(u);\n"
       "cnt.x = cnt.x + tk.x;\n";
  return s;
}

// Four taps at distance r = scale x sz.x, each (dx, dy) a step of a tap.
std::string Ring(int sampler, const char* g, const char* scale, const int (&steps)[4][2]) {
  std::string s = std::string("o.x = ") + scale + " * sz.x;\ncnt.x = pszero.x;\n";
  for (const auto& d : steps) s += Tap(sampler, g, d[0], d[1]);
  return s;
}

// P(r): the four diagonal neighbours.
std::string Diagonals(int sampler, const char* g, const char* scale) {
  static const int kSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  return Ring(sampler, g, scale, kSteps);
}

// A(r): the four axis neighbours.
std::string Axes(int sampler, const char* g, const char* scale) {
  static const int kSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  return Ring(sampler, g, scale, kSteps);
}

// The centre test into ce.x and the depth difference into e.x (times `gain`),
// from the map at g.
std::string Centre(int sampler, const char* g, const char* gain) {
  std::string c = g;
  return "tx = sample(" + Num(sampler) + ", " + c + ");\n" +
         "tv = RGBToValue(tx);\n"
         "ce.x = sge(lz.x, tv.x);\n"
         "ce.x = BoundsViewAffect(" + c + ");\n"
         "e.x = lz.x - tv.x;\n"
         "e.x = " + gain + " * e.x;\n";
}

// e.x = 1 where it is negative.
const char kNegativeToOne[] =
    "e.y = slt(e.x, 0.0);\n"
    "e.z = 1.0 - e.x;\n"
    "e.z = e.z * e.y;\n"
    "e.x = e.x + e.z;\n";

// The one-map kernel: lit factor into fs.x from the map at g (penumbra in pb.x).
std::string OneSoftKernel(int sampler) {
  std::string s = Centre(sampler, "g", "2000.0");
  s += "e.x = BoundsViewAffect(g);\n";
  s += kNegativeToOne;
  s += "sz.x = lz.x * lz.x;\n"
       "sz.x = sz.x * pb.x;\n"
       "sz.x = sz.x * e.x;\n"
       "ed.x = sge(g.x, 0.05);\n"
       "ed.y = sge(g.y, 0.05);\n"
       "ed.z = sge(0.95, g.x);\n"
       "ed.w = sge(0.95, g.y);\n"
       "ed.x = ed.x * ed.y;\n"
       "ed.x = ed.x * ed.z;\n"
       "ed.x = ed.x * ed.w;\n"
       "tt.x = 3.0 * ce.x;\n";
  s += Diagonals(sampler, "g", "0.0005");
  s += "cnt.x = cnt.x * ed.x;\ntt.x = tt.x + 1.5 * cnt.x;\n";
  s += Axes(sampler, "g", "0.0009");
  s += "cnt.x = cnt.x * ed.x;\ntt.x = tt.x + cnt.x;\n";
  s += Diagonals(sampler, "g", "0.0013");
  s += "cnt.x = cnt.x * ed.x;\ntt.x = tt.x + cnt.x;\n";
  s += Axes(sampler, "g", "0.0017");
  s += "cnt.x = cnt.x * ed.x;\ntt.x = tt.x + 2.5 * cnt.x;\n";
  s += Diagonals(sampler, "g", "0.002");
  s += "cnt.x = cnt.x * ed.x;\ntt.x = tt.x + 2.0 * cnt.x;\n";
  s += "fs.x = 0.02857 * tt.x;\nfs.x = psone.x - fs.x;\n";
  return s;
}

// The spot and four-map kernel: lit factor into fs.x from the map at g, outer ring
// at `outer` x s.
std::string SpotSoftKernel(int sampler, const char* outer) {
  std::string s = "sz.y = lz.x * lz.x;\n"
                  "sz.y = 80.0 * sz.y;\n"
                  "sz.z = 21.0 * FALLOFF.x;\n"
                  "g.w = sz.y + sz.z;\n";
  s += Centre(sampler, "g", "100.0");
  s += kNegativeToOne;
  s += "sz.x = g.w * e.x;\n"
       "tt.x = ce.x;\n";
  s += Diagonals(sampler, "g", "0.001");
  s += "tt.x = tt.x + cnt.x;\n";
  s += Diagonals(sampler, "g", outer);
  s += "tt.x = tt.x + 2.0 * cnt.x;\n"
       "fs.x = 0.0769231 * tt.x;\n"
       "fs.x = psone.x - fs.x;\n";
  return s;
}

// The map coordinates of set `set` into g, through ProcessShadowCoord.
std::string MapCoordinates(int set) { return "g = Tex" + Num(set) + ";\ng = ProcessShadowCoord(g);\n"; }

// The projected forms: g divided by its w, q its x and y; the shadow lookup scaled to
// the off-screen surface.
std::string Divided(int set, bool secondary, bool spot = true) {
  std::string s = "g = Tex" + Num(set) + ";\n"
                  "iw.x = reciprocal(g);\n"
                  "g.xy = g.xy * iw.x;\n";
  if (spot) s += "q.xy = g.xy;\n";
  if (secondary) s += "g.xy = ScaleToSecondary(g.xy);\n";
  return s;
}

// The spot colour into sc: the projected texture at 0.5 + q x Radius, 0 outside it.
std::string SpotColour(int sampler) {
  return "sp.xy = q.xy * Radius.xy;\n"
         "sp.x = sp.x + 0.5;\n"
         "sp.y = sp.y + 0.5;\n"
         "sp.z = 1.0;\n"
         "sc = sample(" + Num(sampler) + ", sp);\n"
         "ins.x = 1.0;\n"
         "ins.x = BoundsViewAffect(sp);\n"
         "sc.xyz = sc.xyz * ins.x;\n";
}

// The shadow part of a pixel stage: discards, or the lit factor in fs.x. `opaque`
// keeps every pixel (the factor scales the light instead).
std::string ShadowTest(Base b, Form f, bool opaque) {
  int first = FirstMapSet(b);
  if (f == SPM) return Divided(1, false);
  std::string s = "lz.x = Tex0.z;\n";
  switch (f) {
    case ONE:
      s += MapCoordinates(first);
      s += "fs.x = CalculateShadowMappingIntegrate(g, lz.x, 2);\n";
      if (!opaque) s += "if (fs.x < 0.5) discard;\n";
      return s;
    case ONE_SOFT:
      s += "pb.x = Tex0.w;\n";
      s += MapCoordinates(first);
      s += OneSoftKernel(2);
      break;
    case FOURTY:
      for (int i = 0; i < 4; ++i) {
        s += MapCoordinates(first + i);
        s += "hd.x = CalculateShadowMapping(g, lz.x, " + Num(2 + i) + ");\n";
        if (!opaque) s += "if (hd.x > 0.5) discard;\n";
      }
      return s;
    case FOURTY_SOFT:
      s += "fa.x = 1.0;\n";
      for (int i = 0; i < 4; ++i) {
        s += MapCoordinates(first + i);
        s += SpotSoftKernel(2 + i, "0.0045");
        s += "fa.x = fa.x * fs.x;\n";
      }
      s += "fs.x = fa.x;\n";
      break;
    case SPOT:
      s += MapCoordinates(first);
      s += "hd.x = CalculateShadowMapping(g, lz.x, 2);\n";
      if (!opaque) s += "if (hd.x > 0.5) discard;\n";
      return s;
    case SPOT_SOFT:
      s += MapCoordinates(first);
      s += SpotSoftKernel(2, "0.004");
      break;
    case SPOTM:
      s += Divided(first, true);
      s += "hd.x = CalculateShadowMapping(g, lz.x, 2);\n";
      if (!opaque) s += "if (hd.x > 0.5) discard;\n";
      return s;
    case SPOTM_SOFT:
      s += Divided(first, true);
      s += SpotSoftKernel(2, "0.004");
      break;
    case SPM:
      break;
  }
  if (!opaque) s += "if (fs.x < 0.01) discard;\n";
  return s;
}

// The colour texture at the wrapped coordinates into c, the signed bump texel into bm.
const char kSurface[] =
    "t.xy = frc(Tex0.xy);\n"
    "c = sample(0, t);\n"
    "bm = samplehalf(1, t);\n";

std::string PointPixel(Base b, Form f) {
  const bool ranged = f == FOURTY || f == FOURTY_SOFT || f == SPOT || f == SPOT_SOFT;
  std::string s = "[SHADER]\n";
  if (!Projected(f)) {
    s += "v = Tex1;\n"
         "d.w = norm(v.xyz);\n";
    if (ranged) s += "if (d.w > Range.x) discard;\n";
  }
  s += ShadowTest(b, f, false);
  s += kSurface;
  s += "ls = HalfScaleNorm(Diffuse);\n"
       "k.x = bm.xyz | ls.xyz;\n";
  if (Projected(f)) {
    s += SpotColour(Maps(f) + 2);
    s += "sc.xyz = sc.xyz * Color.xyz;\n";
    if (Soft(f)) s += "sc.xyz = sc.xyz * fs.x;\n";
    s += "k.x = max(k.x, 0.0);\n"
         "c.xyz = c.xyz * sc.xyz;\n"
         "c.xyz = c.xyz * k.x;\n"
         "c.xyz = min(c.xyz, value_one.xyz);\n"
         "Out = c;\n";
    return s;
  }
  s += "cl = Color;\n";
  if (Soft(f)) s += "cl.xyz = cl.xyz * fs.x;\n";
  s += "c.xyz = c.xyz * cl.xyz;\n"
       "a.x = v.w / d.w;\n";
  s += ranged ? "a.x = CompleteFallOffRangeValue(d.w, Range, a.x);\n" : "d = CompleteFallOffRange(Range, a.x);\n";
  s += "k.x = k.x * a.x;\n";
  if (b == POINT_LIGHT) s += "k.x = 2.0 * k.x;\n";
  s += "k.x = max(k.x, 0.0);\n"
       "c.xyz = c.xyz * k.x;\n"
       "c.xyz = min(c.xyz, value_one.xyz);\n"
       "Out = c;\n";
  return s;
}

std::string PointPixelAdded(Form f) {
  // The one-map forms of added objects also drop what lies behind the light.
  std::string s = PointPixel(ADDED, f);
  if (f != ONE) return s;
  const std::string at = "lz.x = Tex0.z;\n";
  size_t i = s.find(at);
  return s.insert(i, "bk = Tex2;\nif (bk.z < 0.0) discard;\n");
}

std::string DirectionalPixel(Base b, Form f) {
  std::string s = "[SHADER]\n";
  s += ShadowTest(b, f, b == MIX);
  s += kSurface;
  s += "w = Tex1;\n"
       "k.x = bm.xyz | w.xyz;\n"
       "k.x = 2.0 * k.x;\n";
  if (b == DIRECTIONAL) {
    s += "cl = Color;\n";
    if (Soft(f)) s += "cl.xyz = cl.xyz * fs.x;\n";
    s += "k.x = max(k.x, 0.0);\n"
         "k.x = min(k.x, 1.0);\n"
         "c.xyz = c.xyz * cl.xyz;\n"
         "c.xyz = c.xyz * k.x;\n"
         "Out = c;\n";
    return s;
  }
  s += f == ONE ? "cl = Diffuse;\n" : "cl = Color;\n";
  s += "cl.xyz = cl.xyz * fs.x;\n"
       "cl.xyz = cl.xyz * k.x;\n"
       "cl.xyz = max(cl.xyz, value_zero.xyz);\n"
       "cl.xyz = min(cl.xyz, value_one.xyz);\n"
       "cl.xyz = cl.xyz + Ambient.xyz;\n"
       "c.xyz = c.xyz * cl.xyz;\n"
       "c.xyz = min(c.xyz, value_one.xyz);\n"
       "Out = c;\n";
  return s;
}

// Ambient where the surface is in shadow: every map's lookup divided by w and scaled
// to the off-screen surface.
std::string AmbientPixel(Form f) {
  std::string s = "[SHADER]\nlz.x = Tex0.z;\n";
  if (f == ONE) {
    s += Divided(1, true, false);
    s += "fs.x = CalculateShadowMappingIntegrate(g, lz.x, 2);\n"
         "if (fs.x > 0.5) discard;\n";
  } else {
    s += "hs.x = 0.0;\n";
    for (int i = 0; i < 4; ++i) {
      s += Divided(1 + i, true, false);
      s += "hd.x = CalculateShadowMapping(g, lz.x, " + Num(2 + i) + ");\n"
           "hs.x = hs.x + hd.x;\n";
    }
    s += "if (hs.x < 0.5) discard;\n";
  }
  s += "t.xy = frc(Tex0.xy);\n"
       "c = sample(0, t);\n"
       "c.xyz = c.xyz * Ambient.xyz;\n"
       "Out = c;\n";
  return s;
}

// Per-vertex light: c = Tex x Diffuse, plus the bump term; the soft forms scale the
// light by the factor and keep every pixel.
std::string PerVertexPixel(Base b, Form f) {
  std::string s = "[SHADER]\n";
  s += ShadowTest(b, f, Soft(f));
  s += kSurface;
  s += "cl = Diffuse;\n";
  if (Soft(f)) s += "cl.xyz = cl.xyz * fs.x;\n";
  if (Projected(f)) {
    s += SpotColour(Maps(f) + 2);
    s += "cl.xyz = cl.xyz * sc.xyz;\n";
  }
  s += "c.xyz = c.xyz * cl.xyz;\n"
       "ls = HalfScaleNorm(Specular);\n"
       "k.x = bm.xyz | ls.xyz;\n"
       "k.xyz = k.x * c.xyz;\n"
       "c.xyz = c.xyz + k.xyz;\n"
       "Out = c;\n";
  return s;
}

// ---------------------------------------------------------------------------
// Render states.

std::string States(Base b, Form f) {
  std::string s = "[RENDER_STATE]\n";
  if (b != MIX && b != AMBIENT) s += "Blend True\nSrcBlend One\nDstBlend One\n";
  if (PerVertex(b)) s += "ZBuffer True\nZBufferWrite False\n";
  if (b == MIX) s += "ZBuffer True\nZBufferWrite True\n";
  s += "AlphaTest True\nAlphaRef 0x0F\nAlphaFunc Greater\n";
  std::string names[8] = {"Tex", "Bump"};
  int n = 2;
  if (Four(f)) {
    for (int i = 1; i <= 4; ++i) names[n++] = "Shd" + Num(i);
  } else if (Shadowed(f)) {
    names[n++] = "Shd";
  }
  if (Projected(f)) names[n++] = "Spot";
  for (int i = 0; i < n; ++i) s += "Texture[" + Num(i) + "] " + names[i] + "\n";
  for (int i = 0; i < n; ++i) {
    std::string k = "[" + Num(i) + "] Linear\n";
    s += "Mip" + k + "Mag" + k + "Min" + k;
  }
  s += "TextureCoordinate[0] TexCoo0\n";
  return s;
}

std::string Text(Base b, bool morph, Form f) {
  std::string s = "[VERTEXFORMAT]\n";
  s += morph ? "MORPH\n" : "XYZ NORMAL TEX0\n";
  s += Defines(b, morph, f);
  s += "[TECHNIQUE]\nModel3\n[PASS0]\n";
  s += Position(b, morph);
  s += Colours(b, f);
  s += Mapping(b, f);
  switch (b) {
    case POINT_LIGHT:
      s += PointPixel(b, f);
      break;
    case ADDED:
      s += PointPixelAdded(f);
      break;
    case DIRECTIONAL:
    case MIX:
      s += DirectionalPixel(b, f);
      break;
    case AMBIENT:
      s += AmbientPixel(f);
      break;
    default:
      s += PerVertexPixel(b, f);
  }
  s += States(b, f);
  s += "[END]\n";
  return s;
}

// ---------------------------------------------------------------------------
// The texts.

#define SHADOWED_TEXT(id, base, morph, form) const std::string id = Text(base, morph, form);

#define NINE_FORMS(stem, base, morph)                              \
  SHADOWED_TEXT(k##stem##Sm1, base, morph, ONE)                    \
  SHADOWED_TEXT(k##stem##Sm4, base, morph, FOURTY)                 \
  SHADOWED_TEXT(k##stem##Sm1Soft, base, morph, ONE_SOFT)           \
  SHADOWED_TEXT(k##stem##Sm4Soft, base, morph, FOURTY_SOFT)        \
  SHADOWED_TEXT(k##stem##Spot, base, morph, SPOT)                  \
  SHADOWED_TEXT(k##stem##SpotSoft, base, morph, SPOT_SOFT)         \
  SHADOWED_TEXT(k##stem##Spotm, base, morph, SPOTM)                \
  SHADOWED_TEXT(k##stem##SpotmSoft, base, morph, SPOTM_SOFT)       \
  SHADOWED_TEXT(k##stem##Spm, base, morph, SPM)

NINE_FORMS(BumpWo, POINT_LIGHT, false)
NINE_FORMS(BumpWoMorph, POINT_LIGHT, true)
NINE_FORMS(Morph, PER_VERTEX, true)
NINE_FORMS(MorphPlain, PER_VERTEX_PLAIN, true)

// The texts outside the nine-form groups: the name after "script_", the stem of the
// constant, and the base, morph and form of the text.
#define OTHER_TEXTS(X)                                                               \
  X(bump_wo_added_sm1, BumpWoAddedSm1, ADDED, false, ONE)                            \
  X(bump_wo_added_sm4, BumpWoAddedSm4, ADDED, false, FOURTY)                         \
  X(bump_wo_added_sm1_soft, BumpWoAddedSm1Soft, ADDED, false, ONE_SOFT)              \
  X(bump_wo_added_sm4_soft, BumpWoAddedSm4Soft, ADDED, false, FOURTY_SOFT)           \
  X(bump_wo_added_morph_sm1, BumpWoAddedMorphSm1, ADDED, true, ONE)                  \
  X(bump_wo_added_morph_sm4, BumpWoAddedMorphSm4, ADDED, true, FOURTY)               \
  X(bump_wo_added_morph_sm1_soft, BumpWoAddedMorphSm1Soft, ADDED, true, ONE_SOFT)    \
  X(bump_wo_added_morph_sm4_soft, BumpWoAddedMorphSm4Soft, ADDED, true, FOURTY_SOFT) \
  X(bump_wo_d_sm1, BumpWoDSm1, DIRECTIONAL, false, ONE)                              \
  X(bump_wo_d_sm1_soft, BumpWoDSm1Soft, DIRECTIONAL, false, ONE_SOFT)                \
  X(bump_wo_d_morph_sm1, BumpWoDMorphSm1, DIRECTIONAL, true, ONE)                    \
  X(bump_wo_d_morph_sm1_soft, BumpWoDMorphSm1Soft, DIRECTIONAL, true, ONE_SOFT)      \
  X(bump_wo_d_mix_sm1, BumpWoDMixSm1, MIX, false, ONE)                               \
  X(bump_wo_d_mix_sm1_soft, BumpWoDMixSm1Soft, MIX, false, ONE_SOFT)                 \
  X(bump_wo_d_mix_morph_sm1, BumpWoDMixMorphSm1, MIX, true, ONE)                     \
  X(bump_wo_d_mix_morph_sm1_soft, BumpWoDMixMorphSm1Soft, MIX, true, ONE_SOFT)       \
  X(ambient_sm1, AmbientSm1, AMBIENT, false, ONE)                                    \
  X(ambient_sm4, AmbientSm4, AMBIENT, false, FOURTY)                                 \
  X(ambient_morph_sm1, AmbientMorphSm1, AMBIENT, true, ONE)                          \
  X(ambient_morph_sm4, AmbientMorphSm4, AMBIENT, true, FOURTY)

#define OTHER_TEXT(name, stem, base, morph, form) SHADOWED_TEXT(k##stem, base, morph, form)
OTHER_TEXTS(OTHER_TEXT)

}  // namespace

#define NINE_GLOBALS(name, stem)                               \
  const char* script_##name##_sm1 = k##stem##Sm1.c_str();             \
  const char* script_##name##_sm4 = k##stem##Sm4.c_str();             \
  const char* script_##name##_sm1_soft = k##stem##Sm1Soft.c_str();    \
  const char* script_##name##_sm4_soft = k##stem##Sm4Soft.c_str();    \
  const char* script_##name##_spot = k##stem##Spot.c_str();           \
  const char* script_##name##_spot_soft = k##stem##SpotSoft.c_str();  \
  const char* script_##name##_spotm = k##stem##Spotm.c_str();         \
  const char* script_##name##_spotm_soft = k##stem##SpotmSoft.c_str(); \
  const char* script_##name##_spm = k##stem##Spm.c_str();

NINE_GLOBALS(bump_wo, BumpWo)
NINE_GLOBALS(bump_wo_morph, BumpWoMorph)
NINE_GLOBALS(morph, Morph)
NINE_GLOBALS(morph_plain, MorphPlain)

#define OTHER_GLOBAL(name, stem, base, morph, form) const char* script_##name = k##stem.c_str();
OTHER_TEXTS(OTHER_GLOBAL)

#define NINE_ROWS(name, stem)                                                                          \
  {"script_" #name "_sm1", k##stem##Sm1.c_str()}, {"script_" #name "_sm4", k##stem##Sm4.c_str()},         \
      {"script_" #name "_sm1_soft", k##stem##Sm1Soft.c_str()},                                         \
      {"script_" #name "_sm4_soft", k##stem##Sm4Soft.c_str()}, {"script_" #name "_spot", k##stem##Spot.c_str()}, \
      {"script_" #name "_spot_soft", k##stem##SpotSoft.c_str()},                                       \
      {"script_" #name "_spotm", k##stem##Spotm.c_str()},                                              \
      {"script_" #name "_spotm_soft", k##stem##SpotmSoft.c_str()}, {"script_" #name "_spm", k##stem##Spm.c_str()}

#define OTHER_ROW(name, stem, base, morph, form) {"script_" #name, k##stem.c_str()},

int ShadowedEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      NINE_ROWS(morph, Morph),
      NINE_ROWS(morph_plain, MorphPlain),
      NINE_ROWS(bump_wo, BumpWo),
      NINE_ROWS(bump_wo_morph, BumpWoMorph),
      OTHER_TEXTS(OTHER_ROW)
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
