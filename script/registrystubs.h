// Stand-ins for built-in script functions whose areas are not built yet (one
// per PENDING line of the function entries, named after the entry number), and
// the row macros that assemble a full API table from the entry files.
#pragma once

#include "script/translation.h"

#define REG_STUB_DECL_PENDING_I(entry) int PendingEntry##entry(Variable* args);
#define REG_STUB_DECL_PENDING_F(entry) float PendingEntry##entry(Variable* args);
#define REG_STUB_DECL_PENDING_P(entry) int PendingEntry##entry(Variable* args, Program* program);
#define REG_STUB_DECL_BUILT_I(entry)
#define REG_STUB_DECL_BUILT_F(entry)
#define REG_STUB_DECL_BUILT_P(entry)
#define REG_FN(entry, slot, signature, function, state, area) REG_STUB_DECL_##state##_##slot(entry)
#include "script/registry_functions.def"
#undef REG_FN

// Rows of a full table. The table's own source defines
//   #define REG_VAR REG_FULL_VAR   and   #define REG_FN REG_FULL_FN
// around the two includes, with REG_FULL_ZERO and REG_FULL_END in between, and
// needs the bound functions of BUILT lines and the globals of OUTSIDE lines
// declared. Every row is a constant expression, so the table is filled before
// the program starts, whatever the order of static initialisation.
#define REG_FULL_ZERO {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
#define REG_FULL_END {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
#define REG_FULL_VAR_INT(name, global) {TR_INT_CONSTANT, name, &(global), nullptr, nullptr, nullptr, nullptr},
#define REG_FULL_VAR_FLOAT(name, global) {TR_FLOAT_CONSTANT, name, nullptr, &(global), nullptr, nullptr, nullptr},
#define REG_FULL_VAR(entry, kind, name, global, initial, owner) REG_FULL_VAR_##kind(name, global)
#define REG_FULL_BIND_PENDING(entry, function) PendingEntry##entry
#define REG_FULL_BIND_BUILT(entry, function) function
#define REG_FULL_SLOT_I(signature, bound) {TR_FUNCTION, signature, nullptr, nullptr, bound, nullptr, nullptr},
#define REG_FULL_SLOT_F(signature, bound) {TR_FUNCTION, signature, nullptr, nullptr, nullptr, bound, nullptr},
#define REG_FULL_SLOT_P(signature, bound) {TR_FUNCTION, signature, nullptr, nullptr, nullptr, nullptr, bound},
#define REG_FULL_SLOT(slot, signature, bound) REG_FULL_SLOT_##slot(signature, bound)
#define REG_FULL_FN(entry, slot, signature, function, state, area) \
  REG_FULL_SLOT(slot, signature, REG_FULL_BIND_##state(entry, function))
