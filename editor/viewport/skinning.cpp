// The skinning effect shared by the skinned draws of the view and the clones: its
// text (four bones of a 256-matrix palette per vertex, one light, one texture) and
// the buffer that holds it once compiled.
#include "editor/viewport/skinning.h"

#include <string.h>  // Required for: memcpy(), strlen()

#include <vector>

#include "render/api.h"
#include "render/vertexbuffer.h"

// Writing rules of the language: numbers carry a decimal point, scalars live in one
// component of a local, no "#" or "//" inside the text.
const char* script_tree =
    "[VERTEXFORMAT]\n"
    "XYZ NORMAL BLEND TEX0\n"
    "[DEFINES]\n"
    "TEXTURE Tex;\n"
    "MATRIX VIEWPROJ;\n"
    "MATRIX PALETTE[256];\n"
    "VECTOR Light;\n"
    "VECTOR Color;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "p = iPos *4 PALETTE[iWIndices.x];\n"
    "p = p * iWeights.xxxx;\n"
    "q = iPos *4 PALETTE[iWIndices.y];\n"
    "p = p + q * iWeights.yyyy;\n"
    "q = iPos *4 PALETTE[iWIndices.z];\n"
    "p = p + q * iWeights.zzzz;\n"
    "q = iPos *4 PALETTE[iWIndices.w];\n"
    "p = p + q * iWeights.wwww;\n"
    "oPos = p *4 VIEWPROJ;\n"
    "[DIFFUSE]\n"
    "n = iNorm *3 PALETTE[iWIndices.x];\n"
    "n = n * iWeights.xxxx;\n"
    "q = iNorm *3 PALETTE[iWIndices.y];\n"
    "n = n + q * iWeights.yyyy;\n"
    "q = iNorm *3 PALETTE[iWIndices.z];\n"
    "n = n + q * iWeights.zzzz;\n"
    "q = iNorm *3 PALETTE[iWIndices.w];\n"
    "n = n + q * iWeights.wwww;\n"
    "n.w = 0.0;\n"
    "l = Light;\n"
    "l.w = 0.0;\n"
    "k.x = l | n;\n"
    "k.x = clamp(k.x, 0.2, 1.0);\n"
    "c = Color * k.x;\n"
    "c.w = 1.0;\n"
    "oDiffuse = c;\n"
    "[MAPPING0]\n"
    "oTexture0.xy = iTexture0.xy;\n"
    "[SHADER]\n"
    "t = sample(0, Tex0.xy);\n"
    "t.xyz = t.xyz * Diffuse.xyz;\n"
    "Out = t;\n"
    "[RENDER_STATE]\n"
    "Blend False\n"
    "Texture[0] Tex\n"
    "ZBuffer True\n"
    "ZBufferWrite True\n"
    "Mip[0] Linear\n"
    "Mag[0] Linear\n"
    "Min[0] Linear\n"
    "AlphaTest True\n"
    "AlphaRef 0x0F\n"
    "AlphaFunc Greater\n"
    "TextureCoordinate[0] TexCoo0\n"
    "[END]\n";

CVertexBuffer* shader_tree = nullptr;
CMatrix Mobj;

CVertexBuffer* ShaderTree() {
  if (shader_tree) return shader_tree;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->BasicEffect();
  // The compiler may write into its text: it gets its own copy.
  const size_t n = strlen(script_tree) + 1;
  std::vector<char> text(script_tree, script_tree + n);
  FreeShaderMessage(vb->SetVertexProgram(text.data()));
  if (!vb->effect || !(vb->format & VB_EFFECT)) {
    LIB3DLog("skinning effect: not compiled");
    vb->Release();
    delete vb;
    return nullptr;
  }
  vb->resetAssignation();
  vb->setTextureAssociation("Tex", 1);
  shader_tree = vb;
  return shader_tree;
}
