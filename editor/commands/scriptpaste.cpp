// The commands of the two text editors: values of the scene pasted into the
// scene-script editor, structured snippets whose parts go to fixed places of
// the script, shader texts put on the clipboard, and the editing, compile, save
// and load commands of the script and shader editors.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <string>

#include "editor/commands/commands.h"
#include "editor/commands/scripts.h"     // Required for: LoadShaderFromBrowser()
#include "editor/dialogs/commandbridges.h"  // Required for: GeneratedC()
#include "editor/state/interface.h"      // Required for: ParamGen, PGEdit, PGActif
#include "editor/state/messages.h"       // Required for: EditorInfos()
#include "editor/state/modes.h"          // Required for: TOGGLE_AMPOULES, SelectedLight
#include "editor/tabs/report.h"          // Required for: UpdateQELFiles(), PlainFileName()
#include "editor/text/edit.h"            // Required for: TextEditor
#include "editor/text/editshd.h"         // Required for: ShaderEditor, DebugEditor
#include "editor/text/edittextfns.h"     // Required for: SetClip()
#include "editor/text/shaderhost.h"      // Required for: OpenSHADERS(), FnCompile(), filename_shader
#include "foundation/globals.h"          // Required for: current_path, ExecutablePath
#include "image/imagedata.h"             // Required for: CFileReplace
#include "mesh/object/object3d.h"
#include "render/api.h"                  // Required for: Render
#include "scene/qel.h"
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED
#include "scene/selection.h"             // Required for: TOGGLE_SELECTION

namespace {

// The active table's current object, null when there is none.
CObject3D* CurrentObject() {
  const int n = Scene.Focus;
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return nullptr;
  return TOGGLE_ADDED ? Scene.Added[n] : Scene.World[n];
}

int PasteText(const char* text) {
  TextEditor.Paste(text);
  return COMMON_END;
}

int PasteVector(float x, float y, float z) {
  char text[256];
  snprintf(text, sizeof text, "%3.2f,%3.2f,%3.2f", x, y, z);
  return PasteText(text);
}

int PasteColour(const CRGBA& c) { return PasteVector(c.r, c.g, c.b); }

int PasteDaylightVector(int) {
  const CVector& v = Scene.DayLightVector;
  return PasteVector(v.x, v.y, v.z);
}
int PasteDaylightColour(int) { return PasteColour(Scene.DayLightColor); }
int PasteAmbient(int) { return PasteColour(Scene.Ambient); }
int PasteInteriorAmbient(int) { return PasteColour(Scene.AmbientSecond); }

int PasteLightColour(int) {
  const int n = SelectedLight;
  if (!TOGGLE_AMPOULES || n < 0 || n >= Render.lightCount || n >= RENDER_LIGHTS) return NothingToDo();
  const CLight3D& l = Render.lights[n];
  return PasteVector(l.color[0], l.color[1], l.color[2]);
}

// The view's two angles (4096 steps a turn) in degrees, then its distance.
int PasteCamera(int) {
  return PasteVector((float)(Scene.CamXDep & 4095) * 0.087890625f, (float)(Scene.CamYDep & 4095) * 0.087890625f,
                     Scene.CamZoom);
}

int PastePosition(int id) {
  CObject3D* o = TOGGLE_SELECTION ? nullptr : CurrentObject();
  if (!o) return NothingToDo();
  const CVector& v = id == 15704 ? o->Coo : o->Rot;
  return PasteVector(v.x, v.y, v.z);
}

int PasteName(int) {
  CObject3D* o = TOGGLE_SELECTION ? nullptr : CurrentObject();
  if (!o) return NothingToDo();
  char text[OBJECT_NAME_SIZE + 3];
  snprintf(text, sizeof text, "\"%.*s\"", OBJECT_NAME_SIZE - 1, o->Name);
  return PasteText(text);
}

int PasteObjectScript(int) {
  CObject3D* o = TOGGLE_SELECTION || !TOGGLE_ADDED ? nullptr : CurrentObject();
  if (!o || !o->AnimString) return NothingToDo();
  return PasteText(o->AnimString);
}

// A script's string declaration holding a text: one quoted piece a line, each
// line feed written as \n, the pieces joined by the script reader.
std::string ScriptString(const char* name, const char* text) {
  std::string out = std::string("char *") + name + " = ";
  const char* line = text;
  while (*line) {
    const char* end = strchr(line, '\n');
    const size_t n = end ? (size_t)(end - line) : strlen(line);
    if (line != text) out += "\n";
    out += '"';
    for (size_t i = 0; i < n; i++) {
      if (line[i] == '"' || line[i] == '\\') out += '\\';
      out += line[i];
    }
    out += end ? "\\n\"" : "\"";
    line += n + (end ? 1 : 0);
  }
  return out + ";\n";
}

// Effects in the sectioned shader format.

// A full-screen quad: its texture, the depth in the second stage, and the
// picture blurred where the depth is far from the focus distance (Focus.x,
// range Focus.y, blur offset Focus.zw).
const char kDofShader[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nTEXTURE Depth;\nMATRIX VIEWPROJ;\nPSVECTOR Focus;\n"
    "[TECHNIQUE]\nAll Cards\n[PASS0]\n[POSITION]\noPos = iPos *4 VIEWPROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n"
    "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[SHADER]\nt = coord(Tex0);\nc = sample(0, t.xy);\n"
    "u = t.xy + Focus.zw;\nb = sample(0, u.xy);\nd = sample(1, t.xy);\nk = (d.x - Focus.x) * Focus.y;\n"
    "k = k * k;\nk = min(k, 1.0);\nOut = c + (b - c) * k;\n[RENDER_STATE]\nTexture[0] Tex\nTexture[1] Depth\n"
    "TextureCoordinate[0] TexCoo0\nTextureCoordinate[1] TexCoo0\n[END]\n";

// Water: the texture coordinates waved by Time (x the time, y the height of the waves).
const char kWaterShader[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR Time;\n"
    "[TECHNIQUE]\nAll Cards\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[MAPPING0]\n"
    "w = sin(p.x + Time.x);\noTexture0.x = iTexture0.x + w.x * Time.y;\noTexture0.y = iTexture0.y;\n"
    "[SHADER]\nc = sample(0, Tex0);\nOut = c;\n[RENDER_STATE]\nTexture[0] Tex\nTextureCoordinate[0] TexCoo0\n"
    "[END]\n";

// Luminosity and contrast of the picture: c x Gamma.y + Gamma.x, the script giving
// the contrast in Gamma.y and 0.5 - 0.5 x contrast + luminosity in Gamma.x.
const char kGammaShader[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX VIEWPROJ;\nPSVECTOR Gamma;\n"
    "[TECHNIQUE]\nAll Cards\n[PASS0]\n[POSITION]\noPos = iPos *4 VIEWPROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n"
    "[MAPPING0]\noTexture0.xy = iTexture0.xy;\n[SHADER]\nc = sample(0, Tex0);\n"
    "Out = c * Gamma.yyyy + Gamma.xxxx;\n[RENDER_STATE]\nTexture[0] Tex\nTextureCoordinate[0] TexCoo0\n"
    "[END]\n";

// The highlight: the object drawn again in the colour PSParams, added to the picture.
const char kHighlightShader[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nPSVECTOR PSParams;\n"
    "[TECHNIQUE]\nAll Cards\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\n"
    "Out = PSParams;\n[RENDER_STATE]\nBlend True\nSrcBlend One\nDstBlend One\nZBuffer True\nZBufferWrite False\n"
    "[END]\n";

// Quads: the texture times the vertex colour.
const char kQuadsShader[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0\n[DEFINES]\nTEXTURE Tex;\nMATRIX VIEWPROJ;\n[TECHNIQUE]\nAll Cards\n"
    "[PASS0]\n[POSITION]\noPos = iPos *4 VIEWPROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\n"
    "oTexture0.xy = iTexture0.xy;\n[SHADER]\nc = sample(0, Tex0);\nOut = c * Diffuse;\n[RENDER_STATE]\n"
    "Blend True\nSrcBlend SrcAlpha\nDstBlend InvSrcAlpha\nTexture[0] Tex\nTextureCoordinate[0] TexCoo0\n[END]\n";

// Impostor quads: each corner placed at the impostor's position (TEX1) plus its
// offset scaled by the radius (TEX2.x).
const char kQuadsXyzShader[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0 TEX1 TEX2\n[DEFINES]\nTEXTURE Tex;\nMATRIX VIEWPROJ;\nCONST one=1.0,1.0,1.0,1.0;\n"
    "[TECHNIQUE]\nAll Cards\n[PASS0]\n[POSITION]\np = iPos;\np.xy = iPos.xy * iTexture2.xx + iTexture1.xy;\n"
    "p.w = one.x;\noPos = p *4 VIEWPROJ;\n[DIFFUSE]\noDiffuse = iDiffuse;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
    "[SHADER]\nc = sample(0, Tex0);\nOut = c * Diffuse;\n[RENDER_STATE]\nBlend True\nSrcBlend SrcAlpha\n"
    "DstBlend InvSrcAlpha\nTexture[0] Tex\nTextureCoordinate[0] TexCoo0\n[END]\n";

// Impostor quads in a shadow: the shadow texture read through the light's
// projection, darkening the quads that face away from LightPos.
const char kQuadsShadowsShader[] =
    "[VERTEXFORMAT]\nXYZ DIFFUSE TEX0 TEX1 TEX2\n[DEFINES]\nTEXTURE Tex;\nTEXTURE Shadow;\nMATRIX VIEWPROJ;\n"
    "MATRIX SHADOWPROJ;\nVECTOR LightPos;\nCONST one=1.0,1.0,1.0,1.0;\nCONST med=0.5,0.5,0.5,0.5;\n"
    "[TECHNIQUE]\nAll Cards\n[PASS0]\n[POSITION]\np = iPos;\np.xy = iPos.xy * iTexture2.xx + iTexture1.xy;\n"
    "p.w = one.x;\noPos = p *4 VIEWPROJ;\n[DIFFUSE]\nl = LightPos - p;\nl = l * rsq(l|l);\n"
    "oDiffuse = iDiffuse * (med + med * l.z);\noDiffuse.w = iDiffuse.w;\n[MAPPING0]\noTexture0.xy = iTexture0.xy;\n"
    "[MAPPING1]\ns = p *4 SHADOWPROJ;\noTexture1.xy = s.xy;\n[SHADER]\nc = sample(0, Tex0);\ns = sample(1, Tex1);\n"
    "t = c * s;\nOut = t * Diffuse;\n[RENDER_STATE]\nBlend True\nSrcBlend SrcAlpha\nDstBlend InvSrcAlpha\nTexture[0] Tex\n"
    "Texture[1] Shadow\nTextureCoordinate[0] TexCoo0\nTextureCoordinate[1] TexCoo1\n[END]\n";

// A structured snippet: part 0 for the cursor, parts 1 to 3 for the ends of
// OPEN(), LOOP() and CLOSE(), part 4 for after OPEN(), part 5 for before it.
struct Snippet {
  int id;
  const char* title;
  const char* parts[6];
};

const char kQuickOpen[] =
    "setParam(CAMERA,OFF);\nsetParam(SHOWINFOS,OFF);\nsetParam(OBJINFOS,OFF);\nsetParam(SHOWGRID,OFF);\n"
    "setParam(SINGLE,OFF);\nsetParam(LIGHTS,OFF);\nsetParam(DRAWENV,OFF);\n";

const char kQuickPhysicsOpen[] =
    "// Rigid bodies: world object 0 is the fixed ground, every added object a dynamic prop.\n"
    "int physicenv;\nint n;\nphysicenv = createEnvPhysicParams(0,10.0,0.5);\nsetTagShadow(0);\n"
    "for (n=0;n<NBWOADDED;n++)\n{\naddProp(physicenv,n);\ntoggleAddedAnim(n,OFF);\n}\n";

const char kQuickPhysicsLoop[] = "calculateEnvPhysic(0,TIME_DT);\n";

const char kQuickDynamicLights[] =
    "// The added objects' dynamic lights flicker.\n"
    "int flickerDynamicLights()\n{\nint n;\nvector pos;\nvector col;\nfor (n=0;n<NBWOADDED;n++)\n{\n"
    "if (isDynamicLight(n) != 0)\n{\ngetDynamicLightPosition(n,pos);\ngetDynamicLightColor(n,col);\n"
    "setDynamicLight(n,pos,col,0.8 + rand(20) * 0.01);\n}\n}\nreturn 1;\n}\n";

const char kQuickAlphaBeta[] =
    "// The alpha-beta search: the five functions it calls by name.\n"
    "int abEvaluate()\n{\nreturn 0;\n}\n\nint abMoves()\n{\nreturn 0;\n}\n\nint abDoMove(int m)\n{\nreturn 1;\n}\n\n"
    "int abBestMove(int m)\n{\nreturn 1;\n}\n\nint abNoMove()\n{\nreturn 1;\n}\n\n"
    "int abSearch(int player,int depth)\n{\nregisterAlphaBeta(\"abEvaluate\",\"abMoves\",\"abDoMove\","
    "\"abBestMove\",\"abNoMove\");\nreturn callAlphaBeta(player,depth);\n}\n";

const char kQuickAStar[] =
    "// Path finding: the points, then their links.\nAstarClearPoints();\nAstarClearLinks();\nAstarNormalize();\n"
    "// Solve with the A* calls once the points and links are in.\n";

const char kQuickSound[] =
    "initSound();\n// loadMusic(0,\"music.mod\"); playMusic(0);\n// loadSound(0,\"sound.wav\"); playSound(0,0);\n"
    "// loadOGG(\"stream.ogg\",1);\n";

const char kQuickBalls[] =
    "// A particle container drawn as quick balls.\n"
    "int drawQuickBalls(int cnt,int nt)\n{\nint n;\nint count;\nvector p;\nvector light;\n"
    "light.x = 0.0;\nlight.y = 1.0;\nlight.z = 0.0;\nquickballReset();\ncount = petalsGetNbParticles(cnt);\n"
    "for (n=0;n<count;n++)\n{\npetalsGetXYZParticle(cnt,n,p);\nquickballAddV(p,0.5);\n}\n"
    "quickballDraw(nt,light,1.0);\nreturn 1;\n}\n";

const char kQuickLightParticles[] =
    "// Flickering dynamic lights, with fire and smoke particles at each.\n"
    "int lightParticles(int cnt,int nt)\n{\nint n;\nvector pos;\nvector col;\nfor (n=0;n<NBWOADDED;n++)\n{\n"
    "if (isDynamicLight(n) != 0)\n{\ngetDynamicLightWorldPosition(n,pos);\ngetDynamicLightColor(n,col);\n"
    "setDynamicLight(n,pos,col,0.8 + rand(20) * 0.01);\npetalsAddFire(cnt,pos.x,pos.y,pos.z,1.0,0.6,0.2,nt);\n"
    "}\n}\npetalsDraw(cnt);\nreturn 1;\n}\n";

const char kQuickKeys[] =
    "if (keyboardGet(RIGHT) != 0)\n{\n}\nif (keyboardGet(LEFT) != 0)\n{\n}\n"
    "if (keyboardGet(RSHIFT) != 0)\n{\nif (keyboardGet(UP) != 0)\n{\n}\nif (keyboardGet(DOWN) != 0)\n{\n}\n}\n";

const char kQuickTags[] =
    "resetTag();\nsetTagWorldVisible(1);\nsetTagAddedVisible(1);\nsetTagWorld(0,1);\nsetTagAdded(0,1);\n";

const char kQuickFade[] = "setAlphaBlending(1);\nQuadBlendColor(1023,0,0,getScreenWidth(),getScreenWidth(),0.0,0.0,0.0,0.5);\n"
                          "setAlphaBlending(0);\n";

const char kQuickWaterOpen[] =
    "setWaterEffect(1);\nsetWaterEffectLevel(0.0);\nsetWaterEffectWave(1.0,1.0);\nsetWaterEffectSpeed(0.1,0.0,0.1);\n";

const std::string kQuickDof = ScriptString("shader_dof", kDofShader);
const std::string kQuickWaterShader = ScriptString("shader_water", kWaterShader);
const std::string kQuickGammaShader = ScriptString("shader_gamma", kGammaShader);
const std::string kQuickHighShader = ScriptString("shader_highlight", kHighlightShader);
const std::string kQuads = ScriptString("script_quads", kQuadsShader);
const std::string kQuadsXyz = ScriptString("script_quads_xyz", kQuadsXyzShader);
const std::string kQuadsShadows = ScriptString("script_quads_shadows", kQuadsShadowsShader);

const char kQuickGammaOpen[] = "createShaderFromStringQuads(1,shader_gamma);\n";
const char kQuickGammaLoop[] = "setRenderTarget(SECONDARY1,1);\nrestoreRenderTarget();\nsetQuadShader(1);\n";
const char kQuickGammaClose[] = "freeShader(1);\n";
const char kQuickFog[] = "setColorFog(128,128,140);\nsetDetailFog(8);\nsetVolumetricFog(0,10.0,200.0);\n";

const char kQuickHighCursor[] = "drawAddedSetWO(0);\ndrawAddedSetShader(2,\"highlight\");\ndrawAddedDraw();\n";
const char kQuickHighOpen[] = "createShaderFromString(2,shader_highlight);\n";
const char kQuickHighClose[] = "freeShader(2);\n";
const char kQuickHighFunction[] = "int highlight()\n{\nsetAddedPSParam(0,1.0,1.0,0.5,1.0);\nreturn 1;\n}\n";
const char kQuickDoorOpen[] = "findDoors();\n";
const char kQuickDoorFunctions[] =
    "// The doors are the added objects whose tag text is DOOR; each opens near the camera.\n"
    "int findDoors()\n{\nint n;\nndoors = 0;\nfor (n=0;n<NBWOADDED;n++)\n{\ngetAddedScriptTag(n,doortag);\n"
    "if (strcmp(doortag,\"DOOR\") == 0)\n{\ndoors[ndoors] = n;\nndoors++;\n}\n}\nreturn ndoors;\n}\n\n"
    "int doorTags(int on)\n{\nint k;\nfor (k=0;k<ndoors;k++)\n{\nsetTagAdded(doors[k],on);\n}\nreturn 1;\n}\n";
const char kQuickDoorDeclarations[] = "int doors[64];\nint ndoors = 0;\nchar doortag[256];\n";

const char kQuickObject[] =
    "// Whether the camera came near enough to an added object.\n"
    "int objectInteraction(int add,float range)\n{\nvector cam;\ngetCamera(cam);\n"
    "if (distanceToAdded(add,cam) < range)\n{\nreturn 1;\n}\nreturn 0;\n}\n";

const char kQuickMethod[] = "int object_interaction(int n)\n{\n// What the object does when it is met.\nreturn 0;\n}\n";

const char kQuickSprite[] = "spriteDraw(\"sprite\",0,0,64,64,1.0,1.0,1.0,1.0);\n";

const char kQuickSpriteManage[] =
    "spriteReset();\nloadVideo(0,\"sprite.mp4\");\nframeVideo(0,0,0);\nspriteAdd(\"sprite\",0,0.0,0.0,1.0,1.0);\n"
    "spriteDraw(\"sprite\",0,0,128,128,1.0,1.0,1.0,1.0);\n";

const Snippet kSnippets[] = {
    {15300, nullptr, {nullptr, "setParam(CAMERA,OFF);\nsetParam(SHOWINFOS,OFF);\nsetParam(OBJINFOS,OFF);\n"
                               "setParam(SHOWGRID,OFF);\nsetParam(SINGLE,OFF);\nsetParam(LIGHTS,OFF);\n"
                               "setParam(DRAWENV,OFF);\nsetParam(DRAWENV,ON);\n"}},
    {15301, nullptr, {nullptr, kQuickOpen}},
    {15302, nullptr, {nullptr, kQuickPhysicsOpen, kQuickPhysicsLoop}},
    {15303, "DYNAMIC LIGHTS", {nullptr, nullptr, nullptr, nullptr, kQuickDynamicLights}},
    {15314, "ALPHA BETA FUNC", {nullptr, nullptr, nullptr, nullptr, kQuickAlphaBeta}},
    {15315, "A STAR", {nullptr, kQuickAStar}},
    {15316, nullptr, {kQuickSound}},
    {15633, "QUICKBALL PARTICLES", {nullptr, nullptr, nullptr, nullptr, kQuickBalls}},
    {15634, "LIGHT PARTICLES", {nullptr, nullptr, nullptr, nullptr, kQuickLightParticles}},
    {15635, "DOF", {nullptr, nullptr, nullptr, nullptr, nullptr, kQuickDof.c_str()}},
    {15700, nullptr, {nullptr, nullptr, kQuickKeys}},
    {15701, nullptr, {kQuickTags}},
    {15702, nullptr, {kQuickFade}},
    {15719, "ANIMATED WATER", {nullptr, kQuickWaterOpen, nullptr, nullptr, nullptr, kQuickWaterShader.c_str()}},
    {16083, "LUMINOSITY - CONTRAST", {nullptr, kQuickGammaOpen, kQuickGammaLoop, kQuickGammaClose, nullptr,
                                      kQuickGammaShader.c_str()}},
    {16239, "VOLUMETRIX FOG", {nullptr, kQuickFog}},
    {16421, "HIGHLIGHT", {kQuickHighCursor, kQuickHighOpen, nullptr, kQuickHighClose, kQuickHighFunction,
                          kQuickHighShader.c_str()}},
    {15730, "DOORS", {nullptr, kQuickDoorOpen, nullptr, nullptr, kQuickDoorFunctions, kQuickDoorDeclarations}},
    {15731, "INTERACTIONS", {nullptr, nullptr, nullptr, nullptr, kQuickObject}},
    {16213, nullptr, {kQuickMethod}},
    {16422, nullptr, {kQuickSprite}},
    {16438, "SPRITE OBJECTS", {kQuickSpriteManage}},
};

int PasteSnippet(int id) {
  for (const Snippet& s : kSnippets)
    if (s.id == id) TextEditor.Paste(s.parts, s.title);
  return COMMON_END;
}

int ClipboardText(int id) {
  const std::string& text = id == 15728 ? kQuads : id == 16476 ? kQuadsXyz : kQuadsShadows;
  SetClip(text.c_str(), (int)text.size());
  return COMMON_END;
}

int HistoryBack(int) {
  TextEditor.loadPosition(1);
  return COMMON_END;
}
int HistoryForward(int) {
  TextEditor.loadPosition(-1);
  return COMMON_END;
}
int GotoDeclaration(int) {
  TextEditor.GotoDecl();
  return COMMON_END;
}
int Cut(int) {
  TextEditor.Cut();
  return COMMON_END;
}
int Copy(int) {
  TextEditor.Copy();
  return COMMON_END;
}
int Paste(int) {
  TextEditor.Paste();
  return COMMON_END;
}


// The named file of the scene's folder, or the scene's stored file of that
// name written beside the program first.
int OpenFile(int) {
  // A word of a script may come from someone else's scene: only a plain file
  // name opens or extracts a file.
  const char* word = TextEditor.pickedWord;
  if (!PlainFileName(word)) return NothingToDo();
  QELFile* stored = Scene.LoadingInsideFile(word);
  if (!stored) {
    OpenSHADERS((std::string(current_path) + "/" + word).c_str());
    return COMMON_END;
  }
  const std::string path = std::string(ExecutablePath) + "/" + word;
  if (path.size() >= sizeof stored->path) return NothingToDo();
  CFileReplace out;
  const size_t size = stored->size > 0 && stored->data ? (size_t)stored->size : 0;
  const bool written =
      out.Begin(path.c_str()) && (size == 0 || fwrite(stored->data, 1, size, out.File()) == size) && out.Commit();
  if (!written) {
    out.Abort();
    return InformationMessage("Problem accessing file.");
  }
  stored->linked = 1;
  snprintf(stored->path, sizeof stored->path, "%s", path.c_str());
  struct stat st;
  struct tm when;
  char date[32];
  if (stat(path.c_str(), &st) == 0 && gmtime_r(&st.st_mtime, &when) && asctime_r(&when, date))
    snprintf(stored->time, sizeof stored->time, "%s", date);
  OpenSHADERS(path.c_str());
  return COMMON_END;
}

int CompileShader(int) {
  FnCompile();
  return COMMON_END;
}

// The shader text with CR LF line ends, written whole or not at all.
int SaveShader(int) {
  const char* text = ShaderEditor.getText();
  std::string file;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == 10) file += (char)13;
    file += *p;
  }
  CFileReplace out;
  const bool written = out.Begin(filename_shader) &&
                       fwrite(file.data(), 1, file.size(), out.File()) == file.size() && out.Commit();
  if (!written) {
    out.Abort();
    return InformationMessage("Problem accessing file.");
  }
  snprintf(debug, sizeof debug, "FILE: \"%s\"%c%cSaved...", filename_shader, 13, 10);
  DebugEditor.setText(debug);
  UpdateQELFiles();
  return COMMON_END;
}

int ShaderCut(int) {
  ShaderEditor.Cut();
  return COMMON_END;
}
int ShaderCopy(int) {
  ShaderEditor.Copy();
  return COMMON_END;
}
int ShaderPaste(int) {
  ShaderEditor.Paste();
  return COMMON_END;
}

int LoadShader(int) { return LoadShaderFromBrowser(); }

int GeneratorParameters(int) {
  PGEdit = PGActif;
  GeneratedC();
  return COMMON_END;
}

}  // namespace

void RegisterScriptPasteCommands() {
  AddCommand(15581, PasteDaylightVector);
  AddCommand(15582, PasteDaylightColour);
  AddCommand(15813, PasteAmbient);
  AddCommand(15814, PasteInteriorAmbient);
  AddCommand(15815, PasteLightColour);
  AddCommand(15703, PasteCamera);
  AddCommand(15704, PastePosition);
  AddCommand(15705, PastePosition);
  AddCommand(15847, PasteName);
  AddCommand(15848, PasteObjectScript);
  for (const Snippet& s : kSnippets) AddCommand(s.id, PasteSnippet);
  AddCommand(15728, ClipboardText);
  AddCommand(16476, ClipboardText);
  AddCommand(16477, ClipboardText);
  AddCommand(16482, HistoryBack);
  AddCommand(16483, HistoryForward);
  AddCommand(58000, GotoDeclaration);
  AddCommand(58001, OpenFile);
  AddCommand(58002, Cut);
  AddCommand(58003, Copy);
  AddCommand(58004, Paste);
  AddCommand(15852, CompileShader);
  AddCommand(15853, SaveShader);
  AddCommand(15854, ShaderCut);
  AddCommand(15855, ShaderCopy);
  AddCommand(15856, ShaderPaste);
  AddCommand(15857, LoadShader);
  AddCommand(40098, GeneratorParameters);
}
