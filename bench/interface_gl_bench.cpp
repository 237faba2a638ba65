// Scene scripts' in-view interface on the Duzod renderer over the OpenGL device,
// beside Dear ImGui 1.86 with its SDL2 and OpenGL 3 back ends, both on one SDL
// window's 3.3 core context (Xvfb and Mesa under tools/dev.sh bench), each
// drawing into a 1,024 x 1,024 target of its own (ours the view's drawable, the
// peer a framebuffer of the same size), nothing presented, each frame to
// glFinish:
// - the immediate-mode DRAW of 512 items (128 lists of 16 rows, 128 check
//   boxes, 128 sliders, 128 buttons) beside ImGui drawing 512 list boxes of 16
//   selectable rows, check boxes, sliders and buttons at the same places and
//   sizes in one frame;
// - one script dialog of 128 controls (16 static texts, 32 buttons, 32 check
//   boxes, 16 text controls, 16 sliders, 16 gauges showing their percentage) made through the script
//   built-ins and drawn by drawAndManageWindowing (PROCESS_WINDOWING), beside an
//   ImGui window of the same 128 widgets at the same places.
// Before timing, both frames of each pair are read back: every sampled item
// rectangle is drawn on both sides (most of its pixels off the clear grey) and a
// band outside the interface stays clear. Each side's interface set-up (our
// fonts and toolkit; ImGui's context, font atlas and device objects) and first
// frame are timed once and printed; the warm frames are the pairs.
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY, xMouse, yMouse, Bouton
#include "editor/text/variant.h"    // Required for: EDIT_HOOKS
#include "editor/toolkit/fonte.h"   // Required for: InitFonts(), font
#include "editor/toolkit/toolkit.h"  // Required for: GI, windowing_dialogs
#include "elapsed.h"
#include "pairs.h"
#include "platform/duzod/startup.h"  // Required for: Inches_h
#include "render/api.h"
#include "scene_gl_pairs.h"
#include "script_args.h"
#include "scriptapi/media/controls.h"
#include "scriptapi/media/immediate.h"
#include "scriptapi/media/windowing.h"

namespace {

const int kSide = 1024;
const float kClear = 0.25f;
const char kName[] = "interface_gl_bench";

// ---- The immediate-mode items: 128 of each kind in 64 x 24 cells ----
//
// Lists (items 0 to 127) in 8 rows of 16 from the top, each 16 rows of 16 pixels
// (256 high, so that a list covers the ones above it but their two top rows);
// below them check boxes, sliders and buttons, 8 rows of 16 each.
const int kItems = 512, kPerKind = 128, kColumns = 16, kCellW = 64, kCellH = 24, kItemW = 56, kItemH = 16;
const int kListRows = 16, kListTop = 4, kOthersTop = 436;

struct Place {
  int x, y, w, h;
};

int ImmKind(int i) { return IMM_LIST + i / kPerKind; }

Place ImmPlace(int i) {
  const int k = i % kPerKind, c = k % kColumns, r = k / kColumns, kind = ImmKind(i);
  const int top = kind == IMM_LIST ? kListTop : kOthersTop + (kind - IMM_CHECK) * 8 * kCellH;
  return {4 + c * kCellW, top + r * kCellH, kItemW, kItemH};
}

// ---- The dialog: 128 controls of 112 x 24 in 8 columns of 120 x 36 cells ----
const int kControls = 128, kDialogX = 32, kDialogY = 32, kDialogW = 960, kDialogH = 600;
const int kControlW = 112, kControlH = 24;
enum { C_STATIC, C_BUTTON, C_CHECK, C_EDIT, C_SLIDER, C_GAUGE };

// Rows 0-1 static texts, 2-5 buttons, 6-9 check boxes, 10-11 text controls,
// 12-13 sliders, 14-15 gauges.
int ControlKind(int k) {
  static const int byRow[16] = {C_STATIC, C_STATIC, C_BUTTON, C_BUTTON, C_BUTTON, C_BUTTON, C_CHECK, C_CHECK,
                                C_CHECK,  C_CHECK,  C_EDIT,   C_EDIT,   C_SLIDER, C_SLIDER, C_GAUGE, C_GAUGE};
  return byRow[k / 8];
}
Place ControlPlace(int k) { return {8 + (k % 8) * 120, 8 + (k / 8) * 36, kControlW, kControlH}; }

// ---- Ours ----

SceneGLDevice Device;
SDL_Window* Window = nullptr;
SDL_GLContext Context = nullptr;
int DialogSlot = -1;
float TitleHeight = 0;  // our dialog's title bar, above its items

void Fonts(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

// An SDL window of kSide x kSide with a 3.3 core context, current; false without one.
bool OpenWindow() {
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Window = SDL_CreateWindow(kName, 0, 0, kSide, kSide, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  if (!Window) return false;
  Context = SDL_GL_CreateContext(Window);
  if (!Context || SDL_GL_MakeCurrent(Window, Context) != 0) return false;
  SDL_GL_SetSwapInterval(0);
  // The pointer in the bottom-right corner, away from every item, on both sides.
  SDL_WarpMouseInWindow(Window, kSide - 1, kSide - 1);
  SDL_PumpEvents();
  return true;
}

// The duzod OpenGL device on the window's context, with its renderer, family and
// the editor's interface object of kSide x kSide (the view has no window: its
// frames stay in its drawable).
bool OpenDevice() {
  duzod::Device device = duzod::NewOpenGLDevice();
  if (!device) return false;
  ShaderInstallCompiler();
  Device.view.boundsWidth = kSide;
  Device.view.boundsHeight = kSide;
  Device.window.screen = &Device.screen;
  Device.view.window = &Device.window;
  Device.app = new AppDUZODView(&Device.view, device);
  {
    DUZODRenderer* saved = kernelDUZODRender;
    Device.renderer = DuzodCreateRenderer(Device.app);
    kernelDUZODRender = saved;
  }
  DuzodInstallFamily();
  Device.api = &Render;
  OurRenderer scope(Device);
  return Render.InitVideoWindowed(kSide, kSide, 0) == 1;
}

// What the editor's start makes for the interface: the white texture, the
// interface fonts on the interface object, and the toolkit's fonts through
// initWindowing.
bool OurInterfaceSetUp() {
  OurRenderer scope(Device);
  static unsigned char white[32 * 32 * 4];
  memset(white, 255, sizeof white);
  Render.CreateTexture(1023, 32, (char*)white, 32, 0);
  for (Fonte* f : {&font, &fontz, &fontzg}) f->SetAPI(&Render), f->SetAlpha(1);
  if (!InitFonts()) return false;
  INIT_WINDOWING();
  return script_initwindowing(ScriptArgs().I(1023).F(1.0f).S("tahoma.ttf")) == 0 && GI.main_font.bitmapHeight > 0;
}

int Imm(int n, int value, int op, const char* text = "") {
  return script_interface(ScriptArgs().I(n).I(value).I(op).S(text, 1024));
}

void MakeImmediateItems() {
  for (int i = 0; i < kItems; ++i) {
    const Place p = ImmPlace(i);
    const std::string layout =
        std::to_string(p.x) + ":" + std::to_string(p.y) + ":" + std::to_string(p.w) + ":" + std::to_string(p.h);
    Imm(i, ImmKind(i), IMM_SET, layout.c_str());
    Imm(i, 1023, IMM_TEXTURE);
    switch (ImmKind(i)) {
      case IMM_LIST:
        for (int l = 0; l < kListRows; ++l) Imm(i, l, IMM_FILL, ("line " + std::to_string(l)).c_str());
        Imm(i, kListRows, IMM_LENGTH);
        break;
      case IMM_CHECK:
        Imm(i, 1, IMM_SETCHECK);
        break;
      case IMM_SLIDER:
        Imm(i, 50, IMM_SETSLIDER);
        break;
    }
  }
}

std::string ControlText(int k) {
  static const char* const kinds[] = {"text", "button", "check", "edit", "slider", "gauge"};
  return std::string(kinds[ControlKind(k)]) + " " + std::to_string(k);
}

// The dialog and its controls through the script built-ins; false when one is refused.
bool MakeDialog() {
  DialogSlot = script_newdialog(ScriptArgs().S("Dialog").I(kDialogX).I(kDialogY).I(kDialogW).I(kDialogH));
  if (DialogSlot < 0) return false;
  for (int k = 0; k < kControls; ++k) {
    const Place p = ControlPlace(k);
    const std::string text = ControlText(k);
    const int s = DialogSlot, id = 100 + k;
    int item = -1;
    switch (ControlKind(k)) {
      case C_STATIC:
        item = script_newstatictext(ScriptArgs().I(s).S(text.c_str()).I(p.x).I(p.y).I(p.w).I(p.h));
        break;
      case C_BUTTON:
        item = script_newbutton(ScriptArgs().I(s).I(id).S(text.c_str()).I(p.x).I(p.y).I(p.w).I(p.h));
        break;
      case C_CHECK:
        item = script_newcheck(ScriptArgs().I(s).I(id).S(text.c_str()).I(p.x).I(p.y).I(p.w).I(p.h));
        break;
      case C_EDIT:
        item = script_newedit(ScriptArgs().I(s).I(id).S(text.c_str()).I(0).I(p.x).I(p.y).I(p.w).I(p.h));
        break;
      case C_SLIDER:
        item = script_newslider(ScriptArgs().I(s).I(id).I(50).I(0).I(100).I(p.x).I(p.y).I(p.w).I(p.h));
        break;
      case C_GAUGE:
        item = script_newgauge(ScriptArgs().I(s).I(id).I(100).I(p.x).I(p.y).I(p.w).I(p.h));
        if (item >= 0) script_setgauge(ScriptArgs().I(s).I(item).I(50));
        break;
    }
    if (item != k) return false;
  }
  const bwDialog* d = windowing_dialogs[DialogSlot];
  TitleHeight = (float)GI.main_font.bitmapHeight * d->scale * GI.line_scale;
  return true;
}

void BeginOurFrame() {
  Render.BEGIN();
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kSide, kSide);
  Render.ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
}

void OurImmediateFrame() {
  BeginOurFrame();
  Imm(0, 0, IMM_DRAW);
  Render.END();
}

void OurDialogFrame() {
  BeginOurFrame();
  script_managewindowing(nullptr);
  Render.END();
}

// ---- Dear ImGui ----

struct PeerState {
  GLuint fbo = 0, colour = 0, depth = 0;
  ImFont* itemFont = nullptr;    // the immediate items' text height
  ImFont* dialogFont = nullptr;  // the toolkit's
  bool checks[kPerKind] = {};
  int sliders[kPerKind] = {};
  int selected[kPerKind] = {};
  const char* lines[kListRows] = {};
  std::string lineTexts[kListRows];
  std::string controlTexts[kControls];
  char edits[kControls][64] = {};
  bool controlChecks[kControls] = {};
  int controlSliders[kControls] = {};
};
PeerState Peer;

// The items' colours as ours draws them: grey 180 frames, their inverse for the
// marks and the selected row, white text.
void PeerStyle() {
  ImGuiStyle& s = ImGui::GetStyle();
  const ImVec4 grey(180 / 255.0f, 180 / 255.0f, 180 / 255.0f, 1), inverse(75 / 255.0f, 75 / 255.0f, 75 / 255.0f, 1);
  for (ImGuiCol c : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive, ImGuiCol_Button,
                     ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive})
    s.Colors[c] = grey;
  for (ImGuiCol c : {ImGuiCol_CheckMark, ImGuiCol_SliderGrab, ImGuiCol_SliderGrabActive, ImGuiCol_Header,
                     ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive, ImGuiCol_PlotHistogram})
    s.Colors[c] = inverse;
  s.Colors[ImGuiCol_Text] = ImVec4(1, 1, 1, 1);
}

// ImGui's context with the two fonts of ours (the same TrueType file at our text
// heights), its back ends on the window, and their device objects and font
// texture made; false when a step fails.
bool PeerInterfaceSetUp(float itemText, float dialogText) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  char folder[1024];
  Fonts(folder, sizeof folder);
  const std::string path = std::string(folder) + "/tahoma.ttf";
  Peer.itemFont = io.Fonts->AddFontFromFileTTF(path.c_str(), itemText);
  Peer.dialogFont = io.Fonts->AddFontFromFileTTF(path.c_str(), dialogText);
  if (!Peer.itemFont || !Peer.dialogFont) return false;
  PeerStyle();
  if (!ImGui_ImplSDL2_InitForOpenGL(Window, Context) || !ImGui_ImplOpenGL3_Init("#version 330 core")) return false;
  ImGui_ImplOpenGL3_NewFrame();  // builds the atlas and makes the device objects
  return io.Fonts->IsBuilt();
}

void PeerData() {
  for (int l = 0; l < kListRows; ++l) {
    Peer.lineTexts[l] = "line " + std::to_string(l);
    Peer.lines[l] = Peer.lineTexts[l].c_str();
  }
  for (int k = 0; k < kPerKind; ++k) Peer.checks[k] = true, Peer.sliders[k] = 50, Peer.selected[k] = 0;
  for (int k = 0; k < kControls; ++k) {
    Peer.controlTexts[k] = ControlText(k);
    snprintf(Peer.edits[k], sizeof Peer.edits[k], "%s", Peer.controlTexts[k].c_str());
    Peer.controlSliders[k] = 50;
  }
}

void BeginPeerImGuiFrame() {
  BeginPeerFrame(Peer.fbo, kSide, kClear);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void EndPeerImGuiFrame() {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void PeerImmediateFrame() {
  BeginPeerImGuiFrame();
  ImGui::PushFont(Peer.itemFont);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, (kItemH - ImGui::GetFontSize()) / 2));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(2, 0));
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2((float)kSide, (float)kSide));
  ImGui::Begin("##immediate", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
  for (int i = 0; i < kItems; ++i) {
    const Place p = ImmPlace(i);
    const int k = i % kPerKind;
    ImGui::PushID(i);
    ImGui::SetCursorScreenPos(ImVec2((float)p.x, (float)p.y));
    switch (ImmKind(i)) {
      case IMM_LIST:
        if (ImGui::BeginListBox("##list", ImVec2((float)p.w, (float)(p.h * kListRows)))) {
          for (int l = 0; l < kListRows; ++l)
            if (ImGui::Selectable(Peer.lines[l], Peer.selected[k] == l, 0, ImVec2(0, (float)p.h))) Peer.selected[k] = l;
          ImGui::EndListBox();
        }
        break;
      case IMM_CHECK:
        ImGui::Checkbox("Basic", &Peer.checks[k]);
        break;
      case IMM_SLIDER:
        ImGui::SetNextItemWidth((float)p.w);
        ImGui::SliderInt("##slider", &Peer.sliders[k], 0, 100, "");
        break;
      case IMM_BUTTON:
        ImGui::Button("Basic", ImVec2((float)p.w, (float)p.h));
        break;
    }
    ImGui::PopID();
  }
  ImGui::End();
  ImGui::PopStyleVar(5);
  ImGui::PopFont();
  EndPeerImGuiFrame();
}

void PeerDialogFrame() {
  BeginPeerImGuiFrame();
  ImGui::PushFont(Peer.dialogFont);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, (kControlH - ImGui::GetFontSize()) / 2));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::SetNextWindowPos(ImVec2((float)kDialogX, (float)kDialogY));
  ImGui::SetNextWindowSize(ImVec2((float)kDialogW, (float)kDialogH + TitleHeight));
  ImGui::Begin("Dialog", nullptr,
               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoScrollbar);
  for (int k = 0; k < kControls; ++k) {
    const Place p = ControlPlace(k);
    const char* text = Peer.controlTexts[k].c_str();
    ImGui::PushID(k);
    ImGui::SetCursorScreenPos(ImVec2((float)(kDialogX + p.x), (float)kDialogY + TitleHeight + (float)p.y));
    switch (ControlKind(k)) {
      case C_STATIC:
        ImGui::TextUnformatted(text);
        break;
      case C_BUTTON:
        ImGui::Button(text, ImVec2((float)p.w, (float)p.h));
        break;
      case C_CHECK:
        ImGui::Checkbox(text, &Peer.controlChecks[k]);
        break;
      case C_EDIT:
        ImGui::SetNextItemWidth((float)p.w);
        ImGui::InputText("##edit", Peer.edits[k], sizeof Peer.edits[k]);
        break;
      case C_SLIDER:
        ImGui::SetNextItemWidth((float)p.w);
        ImGui::SliderInt("##slider", &Peer.controlSliders[k], 0, 100, "");
        break;
      case C_GAUGE:
        ImGui::ProgressBar(0.5f, ImVec2((float)p.w, (float)p.h));  // "50%" in it, as ours
        break;
    }
    ImGui::PopID();
  }
  ImGui::End();
  ImGui::PopStyleVar(2);
  ImGui::PopFont();
  EndPeerImGuiFrame();
}

// ---- Frames read back and checked ----

// Our frame as kSide x kSide RGBA, top row first.
std::vector<unsigned char> OurFrame(void (*frame)(), double* ms) {
  OurRenderer scope(Device);
  const auto start = std::chrono::steady_clock::now();
  frame();
  glFinish();
  if (ms) *ms = MillisSince(start);
  return OurWindowFrame(kSide);
}

// The peer's frame, top row first.
std::vector<unsigned char> PeerFrame(void (*frame)(), double* ms) {
  std::vector<unsigned char> f = ReadPeerFrame(Peer.fbo, kSide, [frame, ms] {
    const auto start = std::chrono::steady_clock::now();
    frame();
    glFinish();
    if (ms) *ms = MillisSince(start);
  });
  duzod::gl::Dev().Invalidate();
  std::vector<unsigned char> top(f.size());
  const size_t row = (size_t)kSide * 4;
  for (int j = 0; j < kSide; ++j) memcpy(&top[(size_t)j * row], &f[(size_t)(kSide - 1 - j) * row], row);
  return top;
}

// Pixels of the rectangle more than 8 away from the clear grey in a colour channel.
long Drawn(const std::vector<unsigned char>& f, const Place& p) {
  const int g = (int)(kClear * 255 + 0.5f);
  long n = 0;
  for (int j = std::max(0, p.y); j < std::min(kSide, p.y + p.h); ++j)
    for (int i = std::max(0, p.x); i < std::min(kSide, p.x + p.w); ++i) {
      const unsigned char* q = &f[((size_t)j * kSide + i) * 4];
      n += std::abs(q[0] - g) > 8 || std::abs(q[1] - g) > 8 || std::abs(q[2] - g) > 8;
    }
  return n;
}

// Each drawn rectangle more than 40% drawn and each clear one untouched, on both
// sides; printed.
bool BothDrew(const char* what, const std::vector<unsigned char>& ours, const std::vector<unsigned char>& peer,
              const std::vector<Place>& drawn, const std::vector<Place>& clear) {
  if (ours.size() != (size_t)kSide * kSide * 4 || peer.size() != ours.size()) {
    fprintf(stderr, "%s: %s: no frame\n", kName, what);
    return false;
  }
  bool ok = true;
  long least[2] = {1 << 30, 1 << 30}, stray[2] = {};
  for (const Place& p : drawn) {
    const long area = (long)p.w * p.h, a = Drawn(ours, p), b = Drawn(peer, p);
    least[0] = std::min(least[0], a * 100 / area);
    least[1] = std::min(least[1], b * 100 / area);
    if (a * 10 < area * 4 || b * 10 < area * 4) {
      fprintf(stderr, "%s: %s: rectangle (%d, %d) %d x %d: ours %ld, ImGui %ld of %ld pixels drawn\n", kName, what, p.x,
              p.y, p.w, p.h, a, b, area);
      ok = false;
    }
  }
  for (const Place& p : clear) stray[0] += Drawn(ours, p), stray[1] += Drawn(peer, p);
  const Place all = {0, 0, kSide, kSide};
  printf("%s: %s: %zu item rectangles at least %ld%% (ours) and %ld%% (ImGui) drawn; %ld and %ld pixels outside; "
         "%ld and %ld pixels drawn in all\n",
         kName, what, drawn.size(), least[0], least[1], stray[0], stray[1], Drawn(ours, all), Drawn(peer, all));
  return ok && stray[0] == 0 && stray[1] == 0;
}

// The immediate items' sampled rectangles: the first and last of each kind (a
// list by its two top rows, which no later list covers, a check box by its box).
std::vector<Place> ImmediateSamples() {
  std::vector<Place> s;
  for (int kind = 0; kind < 4; ++kind)
    for (int i : {kind * kPerKind, kind * kPerKind + kPerKind - 1}) {
      Place p = ImmPlace(i);
      if (ImmKind(i) == IMM_LIST) p.h *= 2;
      if (ImmKind(i) == IMM_CHECK) p.w = p.h;
      s.push_back(p);
    }
  return s;
}

// The dialog's controls with a frame (buttons, check boxes by their box, text
// controls, sliders, gauges), first and last of each, and a strip of its body
// below the last row.
std::vector<Place> DialogSamples() {
  std::vector<Place> s;
  for (int kind : {C_BUTTON, C_CHECK, C_EDIT, C_SLIDER, C_GAUGE}) {
    int first = -1, last = -1;
    for (int k = 0; k < kControls; ++k)
      if (ControlKind(k) == kind) last = k, first = first < 0 ? k : first;
    for (int k : {first, last}) {
      Place p = ControlPlace(k);
      p.x += kDialogX, p.y += kDialogY + (int)TitleHeight;
      if (kind == C_CHECK) p.w = p.h;
      s.push_back(p);
    }
  }
  s.push_back({kDialogX + 8, kDialogY + (int)TitleHeight + 8 + 16 * 36, kDialogW - 16, 8});
  return s;
}

// ---- Timed frames ----

void BM_ImmediateDraw_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    OurImmediateFrame();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_ImmediateDraw_ImGui(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      PeerImmediateFrame();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_ScriptDialog_Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    OurDialogFrame();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kControls);
}

void BM_ScriptDialog_ImGui(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      PeerDialogFrame();
      glFinish();
    }
  }
  duzod::gl::Dev().Invalidate();
  state.SetItemsProcessed(state.iterations() * kControls);
}

void Setup() {
  if (!OpenWindow()) {
    fprintf(stderr, "%s: no display or no OpenGL 3.3 core context: skipped\n", kName);
    return;
  }
  if (!OpenDevice()) {
    fprintf(stderr, "%s: the OpenGL device does not open\n", kName);
    return;
  }
  EDIT_HOOKS.GetDirectoryFonts = Fonts;
  RENDERX = RENDERY = kSide;
  if (Inches_h <= 0) Inches_h = 48;  // the start's value without a monitor size
  xMouse = yMouse = kSide - 1;
  Bouton[0] = Bouton[1] = 0;

  // Interface set-up, each side once.
  double setUp[2] = {};
  auto start = std::chrono::steady_clock::now();
  const bool oursUp = OurInterfaceSetUp();
  {
    OurRenderer scope(Device);
    Render.Flush();
  }
  glFinish();
  setUp[0] = MillisSince(start);
  if (!oursUp) {
    fprintf(stderr, "%s: our fonts or toolkit do not set up\n", kName);
    return;
  }
  const float itemText = (float)kItemH * (float)font.bitmapHeight / (float)(font.bitmapHeight - 2);
  const float dialogText = (float)GI.main_font.bitmapHeight * GI.line_scale;
  bool peerUp = false;
  {
    SavedGLState saved;
    start = std::chrono::steady_clock::now();
    peerUp = PeerInterfaceSetUp(itemText, dialogText);
    glFinish();
    setUp[1] = MillisSince(start);
    peerUp = peerUp && MakePeerTarget(kSide, &Peer.colour, &Peer.depth, &Peer.fbo);
  }
  duzod::gl::Dev().Invalidate();
  if (!peerUp) {
    fprintf(stderr, "%s: Dear ImGui does not set up\n", kName);
    return;
  }
  PeerData();

  // The immediate items: made, first frames, frames checked.
  {
    OurRenderer scope(Device);
    MakeImmediateItems();
  }
  double firstImm[2] = {}, firstDialog[2] = {};
  const std::vector<unsigned char> oursImm = OurFrame(OurImmediateFrame, &firstImm[0]);
  const std::vector<unsigned char> peerImm = PeerFrame(PeerImmediateFrame, &firstImm[1]);
  const bool immOk = BothDrew("512 immediate items", oursImm, peerImm, ImmediateSamples(), {{0, 1008, kSide, 16}});

  // The dialog: made through the built-ins (which draws it from then on).
  bool made = false;
  {
    OurRenderer scope(Device);
    made = MakeDialog();
  }
  if (!made) {
    fprintf(stderr, "%s: the dialog's controls are refused\n", kName);
    return;
  }
  const std::vector<unsigned char> oursDialog = OurFrame(OurDialogFrame, &firstDialog[0]);
  const std::vector<unsigned char> peerDialog = PeerFrame(PeerDialogFrame, &firstDialog[1]);
  const int below = kDialogY + kDialogH + (int)TitleHeight + 16;
  const bool dialogOk = BothDrew("a dialog of 128 controls", oursDialog, peerDialog, DialogSamples(),
                                 {{kDialogX + kDialogW + 16, 0, kSide - kDialogX - kDialogW - 16, kSide},
                                  {0, below, kSide, kSide - below}});
  printf("%s: first call, interface set-up (our fonts, white texture and toolkit; ImGui's context, two fonts, back "
         "ends, atlas and device objects): ours %.3f ms, ImGui %.3f ms\n",
         kName, setUp[0], setUp[1]);
  printf("%s: first call, the first frame of the 512 immediate items: ours %.3f ms, ImGui %.3f ms, ratio %.2f\n",
         kName, firstImm[0], firstImm[1], firstImm[0] / firstImm[1]);
  printf("%s: first call, the first frame of the dialog of 128 controls: ours %.3f ms, ImGui %.3f ms, ratio %.2f\n",
         kName, firstDialog[0], firstDialog[1], firstDialog[0] / firstDialog[1]);
  if (!immOk || !dialogOk) {
    fprintf(stderr, "%s: a side did not draw its interface\n", kName);
    return;
  }
  // The dialog stays in its slot, drawn only by the dialog frames.
  benchmark::RegisterBenchmark("BM_ImmediateDraw_Ours", BM_ImmediateDraw_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ImmediateDraw_ImGui", BM_ImmediateDraw_ImGui)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScriptDialog_Ours", BM_ScriptDialog_Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ScriptDialog_ImGui", BM_ScriptDialog_ImGui)->Unit(benchmark::kMillisecond);
  AddPair("immediate-mode DRAW of 512 items (128 lists of 16 rows, check boxes, sliders, buttons) vs Dear ImGui 1.86's "
          "same widgets, one frame to glFinish",
          "BM_ImmediateDraw_Ours", "BM_ImmediateDraw_ImGui", 2.0);
  AddPair("script dialog of 128 controls through PROCESS_WINDOWING vs a Dear ImGui 1.86 window of the same widgets, "
          "one frame to glFinish",
          "BM_ScriptDialog_Ours", "BM_ScriptDialog_ImGui", 2.0);
}

BenchSetup setup(Setup);

}  // namespace
