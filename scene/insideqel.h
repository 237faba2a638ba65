// Stored-files dialog of the editor (AppInsideQEL): its display list of the
// scene's stored files and its actions (add, remove, dump, update, close) as
// plain functions over the editor scene's list, the chosen paths and rows.
// The native window only feeds them its selections.
#pragma once

#include "foundation/list.h"

// One row of the dialog's table.
struct IQELEntry {
  char name[512];  // the record's name, cut to 511 characters
  char base[512];  // the text after its last '/' or '\\'
};

// Rows of the table, rebuilt from the scene's list whenever it changes; the
// list's cached position (-1 when unset) serves the walk to a row.
extern CList<IQELEntry> FilesIQEL;
// Number of stored files, taken by the dialog's reload.
extern int nbfileqel;

// 1 when a row with the same base name exists; otherwise appends the row and 0.
int IQELadd(const char* name);
// Rebuilds the rows from the editor scene's list, in order.
void ReloadIQEL();

// Table data source: row count, and the base name of a row ("" out of range).
int InsideQELRows();
const char* InsideQELRowText(int row);

// Opening the dialog: the browser's start folder and the saved folder become
// current_path, then reload.
void InsideQELOpen();
// reload: the rows and nbfileqel from the scene's list.
void InsideQELReload();
// doAdd: every path holding a '.' goes to AddFILE; when one was refused,
// "Some files are already in the list." is shown once.
void InsideQELAdd(const char* const* paths, int count);
// doSub: removes the records at the selected rows (any order, repeats allowed).
void InsideQELSub(const int* rows, int count);
// doDump: writes every stored file to current_path under its base name; a name
// that is empty, "." or ".." is not written. Returns the number written.
int InsideQELDump();
// doUpdate: reloads the selected rows' records from current_path/base name.
// Returns the number replaced.
int InsideQELUpdate(const int* rows, int count);
// doOk and doForget: current_path comes back from tmp_current_path and the
// focus returns to the 3D view.
void InsideQELClose();
