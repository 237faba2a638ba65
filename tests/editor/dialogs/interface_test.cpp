// The interface file's layout: every control inside its window, no two
// controls overlapping (boxes aside), every window with buttons naming its
// default and cancel ones, and the controls and actions the dialogs' callers
// rely on present.
#include <string.h>

#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "platform/kit/uifile.h"

namespace {

bool Overlap(const kit::Rect& a, const kit::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const kit::DialogWindow* w, const kit::Control* c) {
  for (int i = 0; i < w->viewCount; i++)
    if (w->views[i] == c) return true;
  return false;
}

}  // namespace

TEST_F(DialogTest, FixtureLoadsTheInterfaceFile) { EXPECT_NE(Window("infos"), nullptr); }

TEST_F(DialogTest, ControlsLieInsideTheirWindowWithoutOverlapping) {
  int windows = 0;
  for (int i = 0; i < APP_DELEGATE_OUTLET_COUNT; i++) {
    const char* outlet = AppMacDelegate::OutletName(i);
    const kit::DialogWindow* w = Window(outlet);
    if (!w) continue;
    windows++;
    bool buttons = false;
    for (int a = 0; a < w->viewCount; a++) {
      const kit::Control* c = w->views[a];
      const kit::Rect& f = c->frame;
      EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.w <= w->content.w && f.y + f.h <= w->content.h)
          << outlet << "." << c->outlet << " lies outside its window";
      EXPECT_TRUE(f.w > 0 && f.h > 0) << outlet << "." << c->outlet;
      if (c->kind == kit::KIND_BUTTON) buttons = true;
      if (c->kind == kit::KIND_BOX) continue;
      for (int b = a + 1; b < w->viewCount; b++) {
        const kit::Control* d = w->views[b];
        if (d->kind == kit::KIND_BOX) continue;
        EXPECT_FALSE(Overlap(f, d->frame)) << outlet << ": " << c->outlet << " overlaps " << d->outlet;
      }
    }
    if (!buttons) continue;
    ASSERT_NE(w->defaultButton, nullptr) << outlet;
    ASSERT_NE(w->cancelButton, nullptr) << outlet;
    EXPECT_TRUE(Contains(w, w->defaultButton)) << outlet;
    EXPECT_TRUE(Contains(w, w->cancelButton)) << outlet;
  }
  EXPECT_GE(windows, 10);
}

TEST_F(DialogTest, NamedControlsAndActionsExist) {
  struct Row {
    const char* outlet;
    const char* cls;
    std::vector<const char*> controls;
    std::vector<const char*> actions;
  } rows[] = {
      {"progresscalculate",
       "AppProgressCalculate",
       {"status", "progressBar1", "progressBar2", "progressBar3", "shdedges", "shdmap", "fullshdmap", "softshdmap",
        "doProceed", "doForget"},
       {"checkInit", "doProceed:", "doForget:", "checkShdEdges:", "checkShdMap:", "checkFullShdMap:",
        "checkSoftShdMap:", "update"}},
      {"progress", "AppProgress", {"status", "progressBar"}, {}},
      {"progressload", "AppProgressLoad", {"status", "Image", "progressBar"}, {"set"}},
      {"infos", "AppInfos", {"status", "doOk"}, {"doOk:"}},
      {"about", "AppAbout", {"nfo", "version", "doOk"}, {"doOk:"}},
      {"up", "AppUpdate", {"disable", "doOk", "doWeb"}, {"doOk:", "doWeb:", "check:"}},
      {"debug", "AppDebug", {"nfo", "doOk"}, {"setText:", "doOk:"}},
      {"llist", "AppList", {"table", "doOk", "doForget"}, {"set", "doOk:", "doForget:"}},
      {"overwrite", "AppOverwrite", {"doOk", "doForget"}, {"doOk:", "doForget:"}},
      {"overwritesave", "AppOverwriteSave", {"doOk", "doForget"}, {"doOk:", "doForget:"}},
  };
  for (const Row& r : rows) {
    EXPECT_NE(Controller(r.outlet), nullptr) << r.outlet;
    for (const char* c : r.controls) EXPECT_NE(Control(r.outlet, c), nullptr) << r.outlet << "." << c;
    const kit::ControllerClass* cls = kit::FindControllerClass(r.cls);
    ASSERT_NE(cls, nullptr) << r.cls;
    for (const char* a : r.actions) EXPECT_TRUE(cls->action && cls->action(a)) << r.cls << " " << a;
  }
}
