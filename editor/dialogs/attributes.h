// The object attribute dialogs (outlets attrwo for a world object, attradd
// for an added object: name, kind, switches, physics shape, property text)
// and the general view (outlet props: every world and added object listed, the
// rows chosen becoming the selection).
#pragma once

#include "platform/kit/controls.h"

class QEL;

class AppAttrWO {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *name = nullptr, *infos = nullptr;
  kit::Button *swb1 = nullptr, *swb2 = nullptr, *swb3 = nullptr, *swb4 = nullptr, *swb5 = nullptr;
  int nobj = -1;
  void awakeFromNib();
  void set(int n);
  // The kind radio group: button k of swb1 to swb4 on alone.
  void swbfn(int k);
  void doOk();
  void doForget();
};

class AppAttrADD {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TextField *name = nullptr, *infos = nullptr;
  kit::TextView* script = nullptr;
  kit::Button *swb1 = nullptr, *swb2 = nullptr, *swb3 = nullptr, *swb4 = nullptr;
  kit::Button *swb5 = nullptr, *swb6 = nullptr, *swb7 = nullptr;
  kit::Button *prop1 = nullptr, *prop2 = nullptr, *prop3 = nullptr, *prop4 = nullptr, *prop5 = nullptr,
              *prop6 = nullptr, *prop7 = nullptr;
  kit::Button *one = nullptr, *two = nullptr, *nouv = nullptr;
  int nobj = -1;
  void awakeFromNib();
  void set(int n);
  // The kind group (k 1 to 4; the glass kind turns swb5 and swb6 off) and
  // the physics shape group (k 1 to 7).
  void swbfn(int k);
  void propfn(int k);
  // In the script view a line break and a tab are typed rather than ending
  // the editing: true for "insertNewline:" and "insertTab:".
  bool doCommandBySelector(const char* selector);
  void bone();
  void btwo();
  void bnouv();
  void doOk();
  void doForget();
};

class AppProps {
 public:
  kit::DialogWindow* window = nullptr;
  kit::TableView *tableWO = nullptr, *tableADD = nullptr;
  void awakeFromNib();
  int numberOfRowsInTableView(const kit::TableView* table) const;
  // The row's text, in a scratch buffer that the next row reuses.
  const char* tableViewRow(const kit::TableView* table, int row);
  void tableViewSelectionDidChange(kit::TableView* table);
  void doOk();
  void doForget();
};

// The general view's state: the table used last (-1 none, 0 world, 1 added),
// and at the first row drawn since it was last closed, TOGGLE_ADDED (-1 until
// then) and the current object number.
extern int table_view_WOADD;
extern int init_list_box_strings;
extern int init_list_box_stringsSelectedWO;

// Renames added object n of the scene. Its impostors with a property text get
// the single line IMPOSTORNAME "<name>", and those whose name holds the old
// name become "<name>IMP". Names are cut to the field (127 bytes); false when
// n names no added object.
bool RenameAddedObject(QEL* scene, int n, const char* name);

// The general view's property summary of a text: " ( ", its lines joined by
// " | " (CRs dropped), " ) "; empty for a null or empty text. Cut to size.
void PropertySummary(const char* text, char* out, int size);
