// "Options Viewer": its live texts, the list of the loaded secondary scenes
// with their scripts' functions, and the panel's handler.
#include "editor/menus/menus.h"
#include "editor/menus/panels_anim.h"  // Required for: Comp(), FullComp(), TRUNK56()
#include "editor/menus/paneltexts.h"
#include "editor/menus/panelrows.h"

#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), memcpy()

#include "editor/state/extra_drawing.h"  // Required for: ZOBIOS, TAG_CAMERA, TAG_ATTACH_*
#include "editor/state/extra_input.h"    // Required for: TOGGLE_INFOS_USER_FRIENDLY
#include "editor/state/extra_texts.h"    // Required for: PanelSceneProgramHook
#include "editor/state/extra_vframe.h"   // Required for: SKIP_RENDERSCENE
#include "editor/state/view.h"           // Required for: Decalage
#include "editor/text/editinput.h"       // Required for: Bouton
#include "editor/text/variant.h"         // Required for: EDIT_HOOKS
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"      // Required for: ANIM
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "mesh/object/object3d.h"
#include "modelling/scene/overlaps.h"  // Required for: CleanNaNCoo()
#include "scene/qel.h"               // Required for: Scene
#include "scene/savestate.h"         // Required for: TOGGLE_ADDED
#include "scene/secondaryscene.h"    // Required for: SCENES
#include "scene/selection.h"         // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "script/program.h"          // Required for: Program, Fonction

int count_panel2 = 0;

namespace {

// Functions written in the script, in list order; the program's own list is
// walked at most as far as it counts functions, so a looped list ends.
template <typename Visit>
void ScriptFunctions(const Program* prog, Visit visit) {
  int left = MAX_FUNCTIONS;
  for (const Fonction* f = prog ? prog->functions : nullptr; f && left-- > 0; f = f->next)
    if (!f->builtin && !visit(f)) return;
}

// Appends whole lines only: a line that does not fit ends the list with "...".
struct ListWriter {
  char* out;
  int size, len;
  bool full;
  bool Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

bool ListWriter::Line(const char* format, ...) {
  if (full) return false;
  char line[2048];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0 || n >= (int)sizeof line || len + n + 4 > size) {
    full = true;
    memcpy(out + len, "...", 4);
    len += 3;
    return false;
  }
  memcpy(out + len, line, n + 1);
  len += n;
  return true;
}

void SizeText(double bytes, char* out, int size) {
  if (bytes < 1024)
    snprintf(out, size, "%3.1fo", bytes);
  else if (bytes < 1048576.0)
    snprintf(out, size, "%3.0fKo", bytes / 1024);
  else if (bytes < 1073741824.0)
    snprintf(out, size, "%3.0fMo", bytes / 1048576.0);
  else
    snprintf(out, size, "%3.0fGo", bytes / 1073741824.0);
}

void RebuildSecondaryScenes(const WPanel* panel) {
  ListWriter w{str_secondary_scene, SECONDARY_SCENE_TEXT_SIZE, 0, false};
  str_secondary_scene[0] = 0;
  const WItem* develop = GetPanelItem(const_cast<WPanel*>(panel), 31);
  for (int s = 0; s < SECONDARY_SCENES && !w.full; s++) {
    const SecondaryScene* r = SCENES[s];
    QEL* q = r ? r->scene : nullptr;
    if (!q) continue;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    q->GetObjectsUsage(a, b, c, d, e, f);
    char objects[64], textures[64];
    SizeText(a + b + c + d + e + f, objects, sizeof objects);
    SizeText(q->GetTexturesUsage(1), textures, sizeof textures);
    // The file's name may fill its field: a terminated copy is shortened.
    char path[sizeof q->SceneName + 1];
    memcpy(path, q->SceneName, sizeof q->SceneName);
    path[sizeof q->SceneName] = 0;
    if (!w.Line(r->scriptLoaded ? "@%d> \"...%s\" %d/%d %s/%s\n" : "%d> \"...%s\" %d/%d %s/%s\n", s, TRUNK56(path),
                q->nbWorld, q->nbAdded, objects, textures))
      break;
    if (!r->program || !develop || develop->value != 1) continue;
    int listed = 0;
    ScriptFunctions(r->program, [&](const Fonction* fn) {
      listed++;
      return w.Line("  %s\n", Comp(fn));
    });
    if (listed) w.Line("\n");
    else w.Line("(...)\n");
  }
}

// The objects the "Cleaning" button repairs: every selected one of the
// current table, or the current object.
bool CleanObjects() {
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  count = count < 0 ? 0 : count > SCENE_OBJECTS ? SCENE_OBJECTS : count;
  bool repaired = false;
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < count; i++)
      if (table[i] && WorldObjectSelected[i] == 1) repaired |= CleanNaNCoo(table[i]) != 0;
  } else if (Scene.Focus >= 0 && Scene.Focus < count && table[Scene.Focus]) {
    repaired = CleanNaNCoo(table[Scene.Focus]) != 0;
  }
  return repaired;
}

int SwitchValue(int id) {
  const WItem* it = GetPanelItem(GetPanelByName("Options Viewer"), id);
  return it ? it->value : 0;
}

}  // namespace

void ManagePanel2() {
  WPanel* panel = GetPanelByName("Options Viewer");
  if (count_panel2++ >= 64) {
    count_panel2 = 0;
    RebuildSecondaryScenes(panel);
  }
  if (!str_secondary_scene[0]) snprintf(str_secondary_scene, SECONDARY_SCENE_TEXT_SIZE, "   ");
  snprintf(PANEL2_infodecalage, PANEL_TEXT_SIZE, "Decal: (%3.3f,%3.3f,%3.3f)", Decalage.x, Decalage.y, Decalage.z);
  snprintf(PANEL2_infoacidulae, PANEL_TEXT_SIZE, "%s", Scene.GlowTextures ? "Full textures for Glow" : "No Overglow");
}

void command_panel2(unsigned int code) {
  if (!Bouton[0]) return;
  switch (code) {
    case 1792:
      Decalage = CVector{0, 0, 0};
      break;
    case 2560:
      Scene.ShiftTexture(!Scene.GlowTextures);
      break;
    case 3072:
      SKIP_RENDERSCENE = ZOBIOS = TAG_CAMERA = 0;
      TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
      break;
    case 3328:
      Bouton[0] = 0;
      if (ANIM == 0) EDIT_HOOKS.ClearSecondaryScenes();
      return;
    case 3840:
      Bouton[0] = 0;
      Scene.NotBumpFromHeight = SwitchValue(15);
      Scene.TextureNTplusONEorBump(Scene.NotBumpFromHeight == 1);
      return;
    case 4096:
      Bouton[0] = 0;
      Scene.TextureRawDataOption = SwitchValue(16);
      return;
    case 6400:
      if (CleanObjects()) POK_INFO("Found incorrect vertices.(Nan)");
      return;
    case 7680:
      TOGGLE_INFOS_USER_FRIENDLY = TOGGLE_INFOS_USER_FRIENDLY ? 0 : 1;
      break;
    default:
      return;
  }
  Bouton[0] = 0;
}

int FunctionsSecondaryScene(int index, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const Program* prog = nullptr;
  if (index < 0)
    prog = PanelSceneProgramHook ? PanelSceneProgramHook() : nullptr;
  else if (index < SECONDARY_SCENES && SCENES[index] && SCENES[index]->scene)
    prog = SCENES[index]->program;
  int len = 0, count = 0;
  buffer[0] = 0;
  ScriptFunctions(prog, [&](const Fonction* f) {
    const char* proto = FullComp(f);
    const int n = (int)strlen(proto);
    if (len + n + 1 >= size) return false;  // the buffer keeps a closing NUL after the last one
    memcpy(buffer + len, proto, n + 1);
    len += n + 1;
    count++;
    return true;
  });
  if (len < size) buffer[len] = 0;
  return count;
}
