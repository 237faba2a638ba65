// The passes the view's frame runs between its head and its close, each under
// the name the frame's pass list shows, and the view's object filters and
// background. Each is filled by the drawing it stands for; until then it draws
// nothing.
#pragma once

class CObject3D;

// Calculated scene: the lit, shadowed scene (or its glow version when mainView
// is false) and the draw flags of the later passes.
void DrawCalculatedScene(bool mainView);
// Edit view: the count changes, the object under the mouse, the draw flags and
// the distance sort; the world objects; the selected node's faces and the new
// face's vertex markers; the added objects; the selection colours and pulse;
// the oriented-box previews and joint anchors.
void EditViewBookkeeping();
void DrawEditWorldObjects();
void DrawNodeFacesAndFaceMarkers();
void DrawEditAddedObjects();
void SelectionEffectColours();
void DrawBoxPreviewsAndAnchors();
// Marker-object icons and the current added object's impostor marker.
void DrawMarkerObjectIcons();
// Faces picked in the mapper window.
void MapperFacePicking();
// Placing previews: vegetals, replicate segment, pet on face, added object.
void DrawPlacingPreviews();
// Axes and box of the selected vegetal, added or world object.
void DrawSelectionAxes();
// Clones while playing.
void DrawPlayClones();
// Fog layers after the scene, the after-draw script hook, particles, thunderbolts.
void DrawFogAfterScene();
void RunAfterDrawHook();
void DrawParticles();
void DrawThunderbolts();
// Metaball preview.
void DrawMetaballPreview();
// The keyboard editing of the current bone tree.
void do_check_key_wotree();


