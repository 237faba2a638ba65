// The "Animation Script Options", "Events/Animations/Attribs" and "Render
// Parameters / Animations" panels: their rows, handlers and live texts.
#include "editor/menus/menus.h"
#include "editor/menus/panelrows.h"

#include <initializer_list>

#include "editor/toolkit/panel.h"
#include "scene/anim.h"  // Required for: Anim

PanelTable AnimationScriptOptionsPanel() { return {"Animation Script Options", nullptr, 0}; }
PanelTable EventsAnimationsAttribsPanel() { return {"Events/Animations/Attribs", nullptr, 0}; }
PanelTable RenderParametersPanel() { return {"Render Parameters / Animations", nullptr, 0}; }

void command_animscript(unsigned int) {}
void command_ev_att_etc(unsigned int) {}
void command_render_params(unsigned int) {}

void ManagePanelAnim() {}
void ManagePanelScriptOptions() {}
void ManagePanelAttribs() {}

void ValidateAnim() {
  WPanel* anim = GetPanelByName("Render Parameters / Animations");
  const int n = Anim.nbFrames;
  for (int id : {3, 4})
    if (WItem* it = GetPanelItem(anim, id)) {
      it->second = n;
      it->value = 0;
    }
  if (WItem* it = GetPanelItem(anim, 10)) it->value = n;
}
