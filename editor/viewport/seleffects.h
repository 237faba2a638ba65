// The editor's own effects for selected objects, selection glows and object
// edges: created once at start-up, released at the end; the view's drawers set
// their parameters and draw with them.
#pragma once

class CVertexBuffer;

// In creation order. Each holds only a compiled effect (null before start-up).
extern CVertexBuffer* eff_dof;
extern CVertexBuffer* eff_dof2;
extern CVertexBuffer* eff_edges;
extern CVertexBuffer* eff_sel_added;
extern CVertexBuffer* eff_sel_addedN;
extern CVertexBuffer* eff_sel;
extern CVertexBuffer* eff_sel2;
extern CVertexBuffer* eff_sel_ts;
extern CVertexBuffer* eff_selN;
extern CVertexBuffer* eff_sel2N;
extern CVertexBuffer* eff_sel_tsN;
// 1 once the effects were made; a release leaves it set, so a run makes them once.
extern int varInitShadersSelection;

enum { SELECTION_EFFECTS = 11 };

// The effects in creation order, with their names and source texts.
struct SelectionEffect {
  const char* name;
  CVertexBuffer** effect;
  const char* source;
};
extern const SelectionEffect SelectionEffects[SELECTION_EFFECTS];

// Makes the eleven effects on `Render` (nothing when already made). A source the
// back end refuses leaves its effect without a program; the others still compile.
void InitShadersSelection();
// Releases them (nothing before they were made).
void KillShadersSelection();
