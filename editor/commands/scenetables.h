// What the command bodies share about the scene: its object tables (the added
// one while TOGGLE_ADDED is set, the world one otherwise), the current object,
// the switches to the face and vertex selection modes, the texture dialog on
// the whole scene, and an object's selection marks and placement.
#pragma once

struct CMatrix;
class CObject3D;

// n held to 0..SCENE_OBJECTS.
int TableSize(int n);

// A table of the scene: the added one or the world one.
struct SceneTable {
  bool added;
  CObject3D** slots() const;
  int& count() const;  // as the scene keeps it
  int size() const;    // the count held to 0..SCENE_OBJECTS
  CObject3D* at(int i) const;  // null outside the table
  // Slot i flagged under multiple selection and not empty.
  bool selected(int i) const;
  // Room for one more object; the capacity message otherwise.
  bool room() const;
  // Appends o, marked changed; the current object stays.
  void append(CObject3D* o) const;
  // Appends o and makes it the current object, the current one the previous.
  void appendCurrent(CObject3D* o) const;
  // The object of slot i gives way to made, which takes its level of detail
  // when it has none; the old object is released.
  void replace(int i, CObject3D* made) const;
};

SceneTable ActiveTable();
CObject3D** ActiveSlots();   // ActiveTable().slots()
int ActiveSize();            // ActiveTable().size()
CObject3D* ActiveAt(int i);  // ActiveTable().at(i)
CObject3D* CurrentObject();  // the active table's object at Scene.Focus, or null

// Face-selection mode on, the other selection modes off, the toolbar told.
void SwitchToFaces();
// Face mode off, vertex mode on, as the toolbar shows them.
void SwitchToVertices();

// The texture dialog opened for every face of the scene.
void WholeSceneTexture();

// The mesh operations keep the vertex selection in tag2, the editor in tag.
void SelectionToOperation(CObject3D* o);
void SelectionFromOperation(CObject3D* o);
// Every face's tag2 := tag, its group value (tag) := group.
void SetFaceMarks(CObject3D* o, int tag, int group);
// The object's placement: its rotation (degrees), then its position.
CMatrix Placement(const CObject3D* o);
