// Lit object effects: the per-pixel point and directional light texts of world,
// added and morphing objects, the ambient texts, the per-vertex morph light texts
// and the two-light bump text.
#include "scene/effectsources.h"
#include "scene/effecttexts.h"

namespace {

// Added objects lit per pixel by one point light with range fall-off; additive,
// alpha-tested. The light direction travels packed in the specular colour
// (0.5 + 0.5 v), the light-to-point vector (w: attenuation numerator) in
// coordinate set 1; the light term is not doubled.
const char kBumpWoAdded[] =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL TEX0\n"
    "[DEFINES]\n"
    "CONST med=0.5,0.5,0.5,0.0;\n"
    "TEXTURE Tex;\n"
    "TEXTURE Bump;\n"
    "MATRIX WORLD;\n"
    "MATRIX REFLEC;\n"
    "MATRIX VIEWPROJ;\n"
    "VECTOR Light;\n"
    "PSVECTOR Color;\n"
    "VECTOR Attenuation;\n"
    "PSVECTOR Range;\n"
    "VECTOR VSParams;\n"
    "PSVECTOR PSParams;\n"
    "PSCONST value_zero=0.0,0.0,0.0,0.0;\n"
    "PSCONST value_one=1.0,1.0,1.0,0.0;\n"
    "PSCONST psmed=0.5,0.5,0.5,0.0;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 WORLD;\n"
    "n = iNorm *3 WORLD;\n"
    "q = p *4 REFLEC;\n"
    "oPos = q *4 VIEWPROJ;\n"
    "[SPECULAR]\n"
    "l = normalize(Light - p);\n"
    "w = med + med * l;\n"
    "oSpecular = w;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = iTexture0.xy;\n"
    "[MAPPING1]\n"
    "v = p - Light;\n"
    "v.w = Attenuation.x;\n"
    "oTexture1 = v;\n"
    "[SHADER]\n"
    "v = Tex1;\n"
    "d.x = norm(v.xyz);\n"
    "if (d.x > Range.x) discard;\n"
    "t.xy = frc(Tex0.xy);\n"
    "c = sample(0, t);\n"
    "c.xyz = c.xyz * Color.xyz;\n"
    "b = samplehalf(1, t);\n"
    "s = Specular - psmed;\n"
    "s = normalize(s);\n"
    "k.x = b.xyz | s.xyz;\n"
    "a.x = v.w / d.x;\n"
    "e.x = Range.x - d.x;\n"
    "e.x = e.x * Range.z;\n"
    "a.x = a.x * e.x;\n"
    "e.x = slt(d.x, Range.y);\n"
    "a.x = a.x * e.x;\n"
    "k.x = k.x * a.x;\n"
    "k.x = max(k.x, 0.0);\n"
    "c.xyz = c.xyz * k.x;\n"
    "c.xyz = min(c.xyz, value_one.xyz);\n"
    "Out = c;\n"
    "[RENDER_STATE]\n"
    "Blend True\n"
    "SrcBlend One\n"
    "DstBlend One\n"
    "AlphaTest True\n"
    "AlphaRef 0x0F\n"
    "AlphaFunc Greater\n"
    "Texture[0] Tex\n"
    "Texture[1] Bump\n"
    "Mip[0] Linear\n"
    "Mag[0] Linear\n"
    "Min[0] Linear\n"
    "Mip[1] Linear\n"
    "Mag[1] Linear\n"
    "Min[1] Linear\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

}  // namespace


const char* script_bump_wo_added = kBumpWoAdded;

int LitEffectSources(const EffectSource** list) {
  static const EffectSource sources[] = {
      {"script_bump_wo_added", kBumpWoAdded},
  };
  *list = sources;
  return static_cast<int>(sizeof sources / sizeof sources[0]);
}
