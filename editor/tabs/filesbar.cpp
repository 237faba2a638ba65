// The tab bar: its geometry, the mouse pass (switch, "+" new tab, close box,
// the upkeep of tabs lent to a script), the drawing, the name shortening and
// the background play of the other tabs.
#include "editor/tabs/filesbar.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar()
#include "editor/menus/menus.h"             // Required for: ValidateAnim()
#include "editor/state/extra_tabs.h"        // Required for: TAG_ANIM_SHOWGRID, TAG_ANIM_EXECUTESCRIPT
#include "editor/state/extra_vframe.h"      // Required for: START_KEY_MINIPLAY, TAG_ANIM_OBJINFOS
#include "editor/state/extra_overlays.h"    // Required for: KeyDownReInit
#include "editor/state/folders.h"           // Required for: QEL_FILENAME
#include "editor/state/hooks_interface.h"   // Required for: InitTRenderTexturesStartHook
#include "editor/state/hooks_tabs.h"        // Required for: TabsSetPanelItem()
#include "editor/state/interface.h"         // Required for: NUM_SCN_ONGLETS, SIZE_FILEBAR_H
#include "editor/state/modes.h"             // Required for: KEYFRAMER_KEYNUM, TAG_ANIM_CAMERA
#include "editor/tabs/animkeys.h"           // Required for: ANIM_Play(), TAG_ANIM_SINGLE
#include "editor/tabs/builtintextures.h"    // Required for: MAIN_INIT_SCENE_TEXTURES()
#include "editor/tabs/loadqel.h"            // Required for: QEL_LOADED_ACT
#include "editor/tabs/scriptanim.h"         // Required for: DEFERRED_PROCESSING
#include "editor/tabs/scriptedit.h"         // Required for: Text_script_anim
#include "editor/tabs/secondary.h"          // Required for: GiveBackLentTab()
#include "editor/tabs/tabsinfo.h"           // Required for: kAnimationPanel, TabsCopy()
#include "editor/text/edit.h"               // Required for: TextEditor
#include "editor/text/editinput.h"          // Required for: Bouton, xMouse, yMouse, RENDERX, MAINSEL
#include "editor/toolkit/fonte.h"           // Required for: Fonte, fontz
#include "editor/viewport/overlaytexts.h"   // Required for: TAG_ANIM_SHOWINFOS
#include "foundation/globals.h"             // Required for: ANIM, command_act, FONT_SCALING_TEMP
#include "mesh/object/object3d.h"
#include "render/api.h"           // Required for: Render
#include "render/texture.h"       // Required for: CTextureAPIContainer
#include "render/texturestrip.h"  // Required for: InitTRenderTextures(), NBRE_TEXTURES_TRENDER
#include "scene/anim.h"           // Required for: Anim
#include "scene/lookups.h"        // Required for: copyAnim()
#include "scene/qel.h"            // Required for: Scene, MOVQELSHADERS()
#include "scene/savestate.h"      // Required for: TOGGLE_ADDED
#include "scene/secondaryscene.h"  // Required for: SecondaryScene, SCENES
#include "scriptapi/script_scenes.h"  // Required for: freeSecondaryScene()

#include "editor/tabs/newscene.h"  // Required for: NewScene(), UpdatingToolbar(), MOVQELSHADERSIFNOTNULL()
#include "editor/tabs/sceneonglet.h"  // Required for: ShowPlayParameters()

int SIZE_FILEBAR_H_TMP_ACTIVE = 0;
float DrawAlpha = 0;
float tfiles = 0;
char temp_str_filename[FILESBAR_NAME_SIZE];

namespace {

const char* const kBonesPanel = "Bones Edit";

SceneOnglet* Tab(int i) { return i >= 0 && i < SCN_ONGLETS_SLOTS ? SCN_ONGLETS[i] : nullptr; }
int OpenTabs() {
  return NUMBER_OF_FILESBAR < 0 ? 0 : NUMBER_OF_FILESBAR > SCN_ONGLETS_OPEN ? (int)SCN_ONGLETS_OPEN : NUMBER_OF_FILESBAR;
}

// Strict on both ends, as every test of the bar.
bool Between(float v, float lo, float hi) { return lo < v && v < hi; }

int BarWidth(int right) {
  const int n = OpenTabs() > 0 ? OpenTabs() : 1;
  return (RENDERX - FilesBarHeight() - right - 3) / n;
}

void Consume() { Bouton[0] = 0; }

CObject3D* SelectedWorld() {
  const int i = Scene.Focus;
  return !TOGGLE_ADDED && i >= 0 && i < Scene.nbWorld && i < (int)SCENE_OBJECTS ? Scene.World[i] : nullptr;
}

CTree* SelectedTree() {
  const int i = Scene.Focus;
  return SelectedWorld() ? Scene.WorldTrees[i] : nullptr;
}

void AnimationPanel() {
  TabsSetPanelItem(kAnimationPanel, 15, (float)ANIM);
  TabsSetPanelItem(kAnimationPanel, 3, (float)Anim.key);
  TabsSetPanelItem(kAnimationPanel, 4, (float)Anim.prev);
  TabsSetPanelItem(kAnimationPanel, 8, (float)Anim.speed);
  ShowPlayParameters();
}

void StripRefresh() {
  if (TOGGLE_SHOWTEXTURES) NBRE_TEXTURES_TRENDER = InitTRenderTextures();
  command_act = -1975;
}

void ShareEffects() {
  const int n = OpenTabs();
  for (int i = 0; i < n; ++i)
    if (SceneOnglet* t = Tab(i)) MOVQELSHADERSIFNOTNULL(&Scene, &t->scene);
  for (int i = 0; i < n; ++i)
    if (SceneOnglet* t = Tab(i)) MOVQELSHADERS(&t->scene, &Scene);
}

// After play: every tab the current one borrowed is given back.
void LinkUpkeep() {
  SceneOnglet* cur = Tab(NUM_SCN_ONGLETS);
  if (ANIM || !cur || cur->nLinks <= 0) return;
  const int n = cur->nLinks > SCN_ONGLET_LINKS ? (int)SCN_ONGLET_LINKS : cur->nLinks;
  for (int k = 0; k < n; ++k) {
    GiveBackLentTab(cur->links[k][0], cur->links[k][1]);
    cur->links[k][0] = cur->links[k][1] = -1;
  }
  cur->nLinks = 0;
}

bool Holds(const SceneOnglet* t, int tab) {
  const int n = t->nLinks < 0 ? 0 : t->nLinks > SCN_ONGLET_LINKS ? (int)SCN_ONGLET_LINKS : t->nLinks;
  for (int k = 0; k < n; ++k)
    if (t->links[k][0] == tab) return true;
  return false;
}

int Playing(const SceneOnglet* t) { return SavedANIM(t); }

void Switch(int i) {
  KeyDownReInit = 0;
  Scene.WaitThreads();
  ContextFilesbarOFF();  // the tab's light-map list back in its record first
  TextEditor.rebuildFunctions = 1;
  SaveSceneOnglet(NUM_SCN_ONGLETS);
  NUM_SCN_ONGLETS = i;
  LoadSceneOnglet(i, 1);
  if (SelectedTree()) {
    TabsSetPanelItem(kBonesPanel, 32, (float)KEYFRAMER_KEYNUM);
    ValidateAnim();
  }
  UpdateBonesEdit();
  AnimationPanel();
  StripRefresh();
  UpdatingToolbar();
  SetEnablingStateToolBar();
}

void NewTab() {
  Scene.WaitThreads();
  ContextFilesbarOFF();
  SaveSceneOnglet(NUM_SCN_ONGLETS);
  TextEditor.rebuildFunctions = 1;
  const int n = NUMBER_OF_FILESBAR;
  ++NUMBER_OF_FILESBAR;
  NUM_SCN_ONGLETS = n;
  InitSceneOnglet(n);
  LoadSceneOnglet(n, 0);
  ContextFilesbarON();
  NewScene();
  if (SceneOnglet* t = Tab(n))
    if (t->anim) copyAnim(&Anim, t->anim);
  UpdateBonesEdit();
  ContextFilesbarON();
  MAIN_INIT_SCENE_TEXTURES();
  TabsRun(InitTRenderTexturesStartHook);
  SaveSceneOnglet(n);
  ShareEffects();
  ContextFilesbarOFF();
  StripRefresh();
  UpdatingToolbar();
  SetEnablingStateToolBar();
}

// The tab now at slot 0 takes the renderer's main containers and list.
void TakeMainContainers(SceneOnglet* t, CList<CLightmap>* mainList) {
  Render.Flush();
  if (t->textures && t->textures != Render.ownTextures) {
    t->textures->clean();
    delete t->textures;
  }
  t->textures = Render.ownTextures;
  if (t->lightmaps && t->lightmaps != Render.ownLightmaps) {
    CTextureAPIContainer* old = Render.ownLightmaps;
    Render.ownLightmaps = t->lightmaps;
    Render.SetLightmapContainer(t->lightmaps);  // nothing may keep drawing from the old one
    if (old) {
      old->clean();
      delete old;
    }
  }
  if (t->lightmapList != mainList) {
    if (mainList && t->lightmapList) {
      // The main list's own light maps go, with their texel copies.
      for (CElement<CLightmap>* e = mainList->First; e; e = e->next) {
        free(e->data.backup);
        free(e->data.backupRGBA);
      }
      *mainList = std::move(*t->lightmapList);
      delete t->lightmapList;
      t->lightmapList = mainList;
    } else if (!mainList) {
      Render.lightmaps = t->lightmapList;
    }
  }
  ContextFilesbarON();
  Scene.ReloadTextures();
}

void Close(int c) {
  // Every secondary scene of a tab that borrowed c goes: c's scene is about to.
  const int n = OpenTabs();
  for (int i = 0; i < n; ++i) {
    SceneOnglet* t = Tab(i);
    if (!t || !Holds(t, c)) continue;
    const int links = t->nLinks > SCN_ONGLET_LINKS ? (int)SCN_ONGLET_LINKS : t->nLinks;
    for (int k = 0; k < links; ++k) {
      const int slot = t->links[k][1];
      if (slot < 0 || slot >= (int)SECONDARY_SCENES) continue;
      SecondaryScene*& s = i == NUM_SCN_ONGLETS ? SCENES[slot] : t->SCENES[slot];
      if (s && s->lentByTab) {
        delete s;
        s = nullptr;
      } else if (s && i == NUM_SCN_ONGLETS) {
        freeSecondaryScene(slot);
      }
      t->links[k][0] = t->links[k][1] = -1;
    }
    t->nLinks = 0;
  }
  Scene.WaitThreads();
  ContextFilesbarOFF();
  SaveSceneOnglet(c);
  NUM_SCN_ONGLETS = c > 0 ? c - 1 : 0;
  SceneOnglet* closing = SCN_ONGLETS[c];
  if (closing) {
    FreeSO(closing, c == 0 ? 0 : 1);
    delete closing;
  }
  for (int i = c; i + 1 < SCN_ONGLETS_SLOTS; ++i) SCN_ONGLETS[i] = SCN_ONGLETS[i + 1];
  SCN_ONGLETS[SCN_ONGLETS_SLOTS - 1] = nullptr;
  --NUMBER_OF_FILESBAR;
  LoadSceneOnglet(NUM_SCN_ONGLETS, 1);
  // Freeing and loading leave the renderer's main list current (made anew when
  // the closed scene's light maps were released).
  if (c == 0 && SCN_ONGLETS[0]) TakeMainContainers(SCN_ONGLETS[0], Render.lightmaps);
  ContextFilesbarON();
  ValidateAnim();
  AnimationPanel();
  TextEditor.setText(Text_script_anim);
  ContextFilesbarOFF();
  StripRefresh();
}

}  // namespace

int FilesBarHeight() {
  return (int)((FONT_SCALING_TEMP * 0.35f + 0.65f) * (Render.displayScale * 12 + 12));
}

bool FilesBar() {
  const int h = FilesBarHeight();
  const int n = OpenTabs();
  const float w = (float)(RENDERX - h - 3) / (float)(n > 0 ? n : 1);
  if (DEFERRED_PROCESSING) return false;
  SIZE_FILEBAR_H = h;
  const int cur = NUM_SCN_ONGLETS;
  if (SceneOnglet* t = Tab(cur)) TabsCopy(t->QEL_FILENAME, sizeof t->QEL_FILENAME, QEL_FILENAME);
  LinkUpkeep();
  ShareEffects();

  const float x = (float)xMouse;
  const bool inBar = yMouse < SIZE_FILEBAR_H_TMP_ACTIVE;
  bool consumed = false;
  int closing = -1;
  if (inBar && Between(x, cur * w, cur * w + h) && Bouton[0] && n > 1 && !ANIM) {
    Consume();
    consumed = true;
    closing = cur;
  }
  if (QEL_LOADED_ACT) {
    QEL_LOADED_ACT = 0;
    SaveSceneOnglet(cur);
  }
  if (!ANIM) {
    for (int i = 0; i < n; ++i) {
      if (SceneOnglet* t = Tab(i)) ConvertSlashs(t->QEL_FILENAME);
      if (!(inBar && Between(x, i * w, (i + 1) * w) && Bouton[0])) continue;
      Consume();
      consumed = true;
      if (i != NUM_SCN_ONGLETS) Switch(i);
    }
  }
  const float plus = n * w;
  if (n <= 3 && inBar && Between(x, plus, plus + h) && !ANIM && Bouton[0] && !MAINSEL) {
    Consume();
    consumed = true;
    NewTab();
  }
  if (closing >= 0) Close(closing);
  NUM_SCN_ONGLETS_ACTIVE = NUM_SCN_ONGLETS;
  return consumed;
}

char* tempStringFromChar(char* path, float maxWidth, Fonte* font, float scale) {
  if (!path) path = const_cast<char*>("");
  if (font->LenStrings(path, scale) < maxWidth) return path;
  if (!*path) {
    temp_str_filename[0] = 0;
    return temp_str_filename;
  }
  char candidate[FILESBAR_NAME_SIZE];
  const size_t len = strlen(path);
  size_t first = 0;
  while (first < len && path[first] != '/' && path[first] != '\\') ++first;
  if (first < len) {
    for (size_t k = first + 1; k < len; ++k) {
      if (path[k] != '/' && path[k] != '\\') continue;
      snprintf(candidate, sizeof candidate, "%.*s...%s", (int)(first + 1), path, path + k);
      if (font->LenStrings(candidate, scale) < maxWidth) {
        TabsCopy(temp_str_filename, sizeof temp_str_filename, candidate);
        return temp_str_filename;
      }
    }
  }
  for (size_t k = 0; k < len; ++k) {
    snprintf(candidate, sizeof candidate, "...%s", path + k);
    if (font->LenStrings(candidate, scale) < maxWidth) {
      TabsCopy(temp_str_filename, sizeof temp_str_filename, candidate);
      return temp_str_filename;
    }
  }
  TabsCopy(temp_str_filename, sizeof temp_str_filename, "...");
  return temp_str_filename;
}

void FilesBarDraw(int button) {
  const int h = FilesBarHeight();
  const float H = (float)h;
  const int n = OpenTabs();
  const int right = FORCE_DRAW_RIGHT_WINDOW ? (int)saveSIZE_RIGHT_WINDOW : 0;
  const float w = (float)BarWidth(right);
  const float wm = (float)(RENDERX - h - 3) / (float)(n > 0 ? n : 1);  // the mouse's tab width
  tfiles += LEVELEDIT_TIME_DT * 0.1f;

  float o = 0.5f, l = 0.5f, t = 0.5f;
  switch (params_icons_family) {
    case 0: o = 1.0f, l = 0.4f, t = 0.0f; break;
    case 1: o = 0.4f, l = 0.8f, t = 0.0f; break;
    case 2: o = 0.8f, l = 0.4f, t = 0.8f; break;
    default: break;
  }

  const float keptQuad = Render.quadDecal[1], keptLine = Render.lineDecal[1];
  if (ANIM) {
    const int reach = (int)(DrawAlpha * H) > 4 ? (int)(DrawAlpha * H) : 4;
    DrawAlpha += yMouse < reach ? 0.1f : -0.05f;
    DrawAlpha = DrawAlpha < 0 ? 0 : DrawAlpha > 1 ? 1 : DrawAlpha;
    const float offset = (DrawAlpha - 1) * H;
    SIZE_FILEBAR_H_TMP = (int)offset;
    SIZE_FILEBAR_H_TMP_ACTIVE = (int)(H + offset);
    SIZE_FILEBAR_H_BASE = h;
    Render.quadDecal[1] = keptQuad + offset;
    Render.lineDecal[1] = keptLine + offset;
  } else {
    SIZE_FILEBAR_H_TMP = SIZE_FILEBAR_H_TMP_ACTIVE = h;
    SIZE_FILEBAR_H_BASE = 0;
  }

  Render.SetParams(6, 1);
  Render.SetParams(1, 0);
  Render.SetTexture(1023);
  const SceneOnglet* cur = Tab(NUM_SCN_ONGLETS);
  const bool inBar = yMouse < SIZE_FILEBAR_H_TMP_ACTIVE;
  const float x = (float)xMouse;
  const float ts = 0.63f * Render.displayScale;
  for (int i = 0; i < n; ++i) {
    const bool over = inBar && Between(x, i * wm, (i + 1) * wm);
    float c[4];
    if (i == NUM_SCN_ONGLETS) {
      if (DEFERRED_PROCESSING) {
        const float j = 0.5f * sinf(3 * tfiles) + 0.5f;
        c[0] = j * (1 - o) + o, c[1] = l - j * l, c[2] = t - j * o, c[3] = 0.64f;
      } else {
        c[0] = o, c[1] = l, c[2] = t, c[3] = over ? 0.95f : 0.64f;
      }
    } else if (cur && Holds(cur, i)) {
      if (over) c[0] = 1.0f, c[1] = 0.8f, c[2] = 0.8f, c[3] = 0.7f;
      else c[0] = 0.9f, c[1] = 0.7f, c[2] = 0.7f, c[3] = 0.6f;
    } else {
      if (over) c[0] = c[1] = c[2] = 1.0f, c[3] = 0.7f;
      else c[0] = c[1] = c[2] = 0.4f, c[3] = 0.8f;
    }
    Render.SetTexture(1023);
    Render.Quad(i * w, 0, w, H, 0, 0, 1, 1, c[0], c[1], c[2], c[3]);

    char name[2048] = "";
    if (const SceneOnglet* tab = Tab(i)) TabsCopy(name, sizeof name, i == NUM_SCN_ONGLETS ? QEL_FILENAME : tab->QEL_FILENAME);
    ConvertSlashs(name);
    const char* shown = tempStringFromChar(name, w - H, &fontz, 0.5f);
    fontz.AffString_c2((i + 0.5f) * w, 2.5f, shown, 0.75f, 0.75f, 0.75f, ts);
    Render.SetTexture(1023);

    if (n > 1) {
      const bool hot = i == NUM_SCN_ONGLETS && inBar && Between(x, i * wm, i * wm + H) && button;
      const float r = hot ? 0 : o * 0.5f, g = hot ? 0 : l * 0.5f, b = hot ? 0 : t * 0.5f;
      const float x0 = i * w + 8, x1 = i * w + H - 8, y0 = 8, y1 = H - 8;
      Render.Line(x0, y0, x1, y1, r, g, b, 1);
      Render.Line(x1, y0, x0, y1, r, g, b, 1);
    }
  }

  const float px = n * w;
  const bool overPlus = inBar && Between(x, n * wm, n * wm + H);
  Render.SetTexture(1023);
  if (overPlus) Render.Quad(px, 0, H, H, 0, 0, 1, 1, 1, 1, 1, 0.9f);
  else Render.Quad(px, 0, H, H, 0, 0, 1, 1, 0.9f, 0.9f, 0.9f, 0.7f);
  Render.Flush();  // the lines go over the quads
  for (float y : {1.0f, 2.0f, H}) Render.Line(0, y, (float)RENDERX, y, 0, 0, 0, 1);
  for (int i = 1; i <= n; ++i) Render.Line(i * w, 0, i * w, H, 0, 0, 0, 1);
  Render.Line(px + H, 0, px + H, H, 0, 0, 0, 1);
  if (n <= 3) {
    const float r = overPlus ? 0.7f : 0;
    const float cx = px + H / 2 + 1;
    Render.Line(cx, 5, cx, H - 5, r, 0, 0, 1);
    Render.Line(px + 5, H / 2, px + H - 4, H / 2, r, 0, 0, 1);
  }
  Render.Flush();

  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  Render.quadDecal[1] = keptQuad;
  Render.lineDecal[1] = keptLine;
}

long RunAllOtherFilesInBar() { return RunAllOtherFilesInBar(NUM_SCN_ONGLETS); }

long RunAllOtherFilesInBar(int tab) {
  const int n = OpenTabs();
  SceneOnglet* t = Tab(tab);
  long ran = 0;
  int other = -1;
  for (int i = 0; i < n && other < 0; ++i)
    if (i != tab && Playing(Tab(i))) other = i;
  if (ANIM && t && t->nLinks <= 0 && other >= 0) {
    SaveSceneOnglet(tab);
    for (int i = 0; i < n; ++i) {
      SceneOnglet* s = Tab(i);
      if (i == tab || !Playing(s)) continue;
      NUM_SCN_ONGLETS_ACTIVE = i;
      LoadSceneOnglet(i, 1);
      Render.drawOn = 0;
      ANIM_Play();
      SaveSceneOnglet(i);
      ++ran;
    }
    Render.drawOn = 1;
    LoadSceneOnglet(tab, 1);
  }
  NUM_SCN_ONGLETS_ACTIVE = NUM_SCN_ONGLETS;
  return ran;
}

int getNumSceneInEditor(const char* path) {
  if (!path) return -1;
  const int n = OpenTabs();
  for (int i = 0; i < n; ++i) {
    const SceneOnglet* t = Tab(i);
    const char* file = i == NUM_SCN_ONGLETS ? QEL_FILENAME : t ? t->QEL_FILENAME : nullptr;
    if (file && strcmp(file, path) == 0) return i;
  }
  return -1;
}

bool isUsedAsSecondaryForAnim(int tab) {
  const SceneOnglet* cur = Tab(NUM_SCN_ONGLETS);
  return cur && Holds(cur, tab);
}
