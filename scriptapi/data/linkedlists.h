// Linked-list arrays of scene scripts: 128 numbered arrays of int lists, each
// read by position through a cached node, searched, cut and copied into int
// array variables; and the file form of all of them through the file table.
// The arrays are freed when a scene script starts and stops.
#pragma once

#include <vector>

struct Variable;

enum { LINKED_LIST_ARRAYS = 128, LINKED_LIST_MOST = 1 << 20 };

// One list: its values in order and the position last read (-1 none) with the
// node reached for it.
struct ScriptLinkedList {
  std::vector<int> values;
  int cachedIndex = -1;
  int cachedNode = 0;
};

// Array n's lists (empty for an empty slot).
extern std::vector<ScriptLinkedList> LinkedLists[LINKED_LIST_ARRAYS];

// Every array freed, every slot empty.
void FreeAllScriptLinkedLists();
// Installs the above as the runtime's FreeAllLinkedList.
void ScriptInstallLinkedListHooks();

// An array number outside 0 to 127 gets the Overbounds message and -1; a list
// index outside the array follows the index rule ("Error indices [n]" in debug
// mode only, -1; else the built-in's own value).
int script_alloc_linked_list_array(Variable* args);
int script_free_linked_list_array(Variable* args);
int script_clear_linked_list_array(Variable* args);
int script_add_linked_list_array(Variable* args);
int script_get_linked_list_array(Variable* args);
int script_getpos_linked_list_array(Variable* args);
int script_del_linked_list_array(Variable* args);
int script_delndx_linked_list_array(Variable* args);
int script_len_linked_list_array(Variable* args);
// Dumps: the list into an int array variable from element 0 (or ofs); the list's
// length. A destination that cannot hold it whole gets the Overbounds message,
// nothing written, and -1.
int script_dump_linked_list_array(Variable* args);
int script_dump_linked_list_array_p(Variable* args);
int script_dump_linked_list_array2(Variable* args);
int script_dump_linked_list_array2_p(Variable* args);

// fileWriteLinkedLists: 128, then each array's count and each list's length and
// values; the bytes written. fileReadLinkedLists: the whole file checked first
// (at most 128 arrays, counts and values within the bytes left), then the
// arrays replaced; 0, or -1 with nothing changed for a damaged file.
int script_file_write_linked_list(Variable* args);
int script_file_read_linked_list(Variable* args);
