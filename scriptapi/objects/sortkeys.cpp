#include "scriptapi/objects/sortkeys.h"

#include "scriptapi/builtin.h"

int script_bubble_sort(Variable* args, Program* program) {
  const char* name = "bubbleSort";
  Fonction* f = ScriptCallingFunction(program);
  Variable* n = f ? f->QuelleVar(ArgText(args, 0)) : nullptr;
  Variable* z = f ? f->QuelleVar(ArgText(args, 1)) : nullptr;
  if (!n || !z) {
    ScriptRefuse(name, kScriptUnreferencedVar);
    return -1;
  }
  if (n->type != VAR_INT_ARRAY || z->type != VAR_FLOAT_ARRAY || !n->idata || !z->fdata) return 0;
  const int nb = ArgInt(args, 2);
  const int in = ScriptVariableElements(n), iz = ScriptVariableElements(z);
  if (nb > in || nb > iz) {
    ScriptRefuseOverbounds(name, nb, in < iz ? in : iz);
    return -1;
  }
  int32_t* ni = n->idata;
  float* zf = z->fdata;
  for (int i = 0; i < nb; i++) {
    for (int j = 0; j < nb; j++) {
      if (zf[i] > zf[j]) {
        const float t = zf[i];
        zf[i] = zf[j];
        zf[j] = t;
        const int32_t k = ni[i];
        ni[i] = ni[j];
        ni[j] = k;
      }
    }
  }
  return 0;
}
