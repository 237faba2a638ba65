// Attaching compiled effects to vertex buffers: compiling an effect text, borrowing
// another buffer's effect, and the registry through which equal texts compile once.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), memcmp(), memcpy(), strcmp()

#include "render/backend.h"
#include "render/api.h"  // Required for: LOGING, LIB3DLog()
#include "render/neverdestroyed.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"

unsigned char EffectSharing = 0;
namespace {
// Released effects leave the registry, at exit too (see the live list).
NeverDestroyed<CList<CShaderString>> registry;
}  // namespace
CList<CShaderString>& AllocatedShaders = registry.value;

namespace {

// The compile words: Duzod text (the editor) or GLSL (the viewer), with all four
// device capabilities.
const unsigned int kCompileWord = 0x1043800;
const unsigned int kCompileWordGL = 0x43801;

// Failure texts that are not the caller's to free.
const char kBackendRefused[] = "ERROR SHADER";
const char kNoText[] = "no shader text...";
const char kNoMemory[] = "no memory for the shader message";

// A compile error's message: 128 bytes from the heap, given to the caller.
const size_t kMessageSize = 128;

// The installed shader functions, each with a safe answer while absent.
int ConstantCount(CVertexProgram* p) {
  auto f = Shader()->ConstantCount;
  return f ? f(p) : 0;
}
const char* ConstantName(CVertexProgram* p, int i) {
  auto f = Shader()->ConstantName;
  return f ? f(p, i) : nullptr;
}
const char* ConstantText(CVertexProgram* p, int i) {
  auto f = Shader()->ConstantText;
  return f ? f(p, i) : nullptr;
}
int ConstantKind(CVertexProgram* p, int i) {
  auto f = Shader()->ConstantKind;
  return f ? f(p, i) : 0;
}
int PixelVectorCount(CVertexProgram* p) {
  auto f = Shader()->PixelVectorCount;
  return f ? f(p) : 0;
}
const char* PixelVectorName(CVertexProgram* p, int i) {
  auto f = Shader()->PixelVectorName;
  return f ? f(p, i) : nullptr;
}
CList<Env>* Parameters(CVertexProgram* p) {
  auto f = Shader()->Parameters;
  return f ? f(p) : nullptr;
}
void DeleteProgram(CVertexProgram* p) {
  if (p && Shader()->Delete) Shader()->Delete(p);
}

// A register that carries a declared parameter: named, without a fixed value.
const char* DeclaredName(CVertexProgram* p, int i) {
  const char* name = ConstantName(p, i);
  return name && name[0] && !ConstantText(p, i) ? name : nullptr;
}

const char* Failure(const char* message, const char* logged) {
  if (LOGING) LIB3DLog(logged);
  return message;
}

void Borrow(CVertexBuffer* vb, CVertexBuffer* owner) {
  vb->effect_borrowed = 1;
  vb->effect_slot = owner->effect_slot;
  vb->effect = owner->effect;
  for (int i = 0; i < 256; ++i) vb->quick_parameters[i] = owner->quick_parameters[i];
  vb->format |= VB_EFFECT;
}

// The quick table: one record for each declared parameter whose first character
// begins no other declared parameter or pixel vector.
void BuildQuickTable(CVertexBuffer* vb) {
  CVertexProgram* p = vb->effect;
  int counts[256] = {};
  for (Env*& e : vb->quick_parameters) e = nullptr;
  int n = ConstantCount(p);
  for (int i = 0; i < n; ++i)
    if (const char* name = DeclaredName(p, i)) ++counts[static_cast<unsigned char>(name[0])];
  int pv = PixelVectorCount(p);
  for (int i = 0; i < pv; ++i)
    if (const char* name = PixelVectorName(p, i)) ++counts[static_cast<unsigned char>(name[0])];

  CList<Env>* list = Parameters(p);
  if (!list) return;
  for (int i = 0; i < n; ++i) {
    const char* name = DeclaredName(p, i);
    if (!name) continue;
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (counts[c] != 1) continue;
    // The viewer gives longer names than a record holds no record; the editor cuts them.
    if (RenderOpenGL() && strlen(name) >= sizeof(Env::name)) continue;
    Env* e = list->InsertLast();
    vb->quick_parameters[c] = e;
    snprintf(e->name, sizeof e->name, "%s", name);  // the editor cuts longer names to 23 characters
    int kind = ConstantKind(p, i);
    bool matrix = (kind & 0xffff) == 1;
    if ((kind >> 16) < 2) e->kind = matrix ? 1 : 0;
    else e->kind = matrix ? 2 : 3;
  }
}

}  // namespace

const char* CVertexBuffer::SetVertexProgram(char* text) { return SetVertexProgram(text, -1); }

const char* CVertexBuffer::SetVertexProgram(char* text, int option) {
  if (!text) return Failure(kNoText, kNoText);
  int length = static_cast<int>(strlen(text));

  if (EffectSharing) {
    CShaderString* hit = IsSameShader(text, length);
    if (hit && hit->owner && hit->owner->effect) {
      CVertexBuffer* owner = hit->owner;
      // Already this buffer's effect: borrowing from itself would orphan it.
      if (owner == this || owner->effect == effect) {
        format |= VB_EFFECT;
        return nullptr;
      }
      // An owned effect is given up rather than lost.
      if (effect) FreeVertexProgram();
      Borrow(this, owner);
      return nullptr;
    }
  }

  if (effect) {
    if (EffectSharing) RegisterShader(text, length, this);
    format |= VB_EFFECT;
    return nullptr;
  }

  const ShaderProgramFunctions* sh = Shader();
  CVertexProgram* program = sh->Create && sh->ReadShader ? sh->Create() : nullptr;
  if (!program) return Failure(kBackendRefused, text);
  effect = program;
  effect_borrowed = 0;
  effect_slot = -1;
  if (sh->Reset) sh->Reset(program, option);

  if (!sh->ReadShader(program, text, RenderOpenGL() ? kCompileWordGL : kCompileWord)) {
    // The viewer's message is sized to its text; the editor's is cut to 128 bytes.
    char* message = RenderOpenGL() && sh->ErrorText ? sh->ErrorText(program) : nullptr;
    if (!message && (message = static_cast<char*>(malloc(kMessageSize)))) {
      message[0] = 0;
      if (sh->ErrorMessage) sh->ErrorMessage(program, message);
      message[kMessageSize - 1] = 0;
      if (!message[0]) snprintf(message, kMessageSize, "Syntax error in line : -1 : \"\"");
    }
    // A failed effect is not kept: the next call compiles again.
    DeleteProgram(program);
    effect = nullptr;
    if (!message) return Failure(kNoMemory, kNoMemory);
    return Failure(message, message);
  }

  effect_slot = MTLSetProgramVertexBuffer(this);
  if (effect_slot == -1) {
    // Released like a failed compile; the back end's message, when it gave one.
    DeleteProgram(program);
    effect = nullptr;
    if (char* message = MTLTakeProgramMessage()) return Failure(message, message);
    return Failure(kBackendRefused, text);
  }

  value_coef = static_cast<unsigned char>(sh->IsValueCoef ? sh->IsValueCoef(program) != 0 : 0);
  BuildQuickTable(this);

  if (EffectSharing) RegisterShader(text, length, this);
  format |= VB_EFFECT;
  return nullptr;
}

void CVertexBuffer::CloneVertexProgram(CVertexBuffer* other) {
  if (!other || other == this || !other->effect) return;
  if (effect && effect != other->effect) FreeVertexProgram();
  Borrow(this, other);
}

void CVertexBuffer::FreeVertexProgram() {
  UnregisterShader(this);
  if (effect && !effect_borrowed) {
    MTLFreeProgramVertexBuffer(this);
    DeleteProgram(effect);
  }
  effect = nullptr;
  effect_slot = -1;
  effect_borrowed = 0;
  value_coef = 0;
  format &= ~VB_EFFECT;
  for (Env*& e : quick_parameters) e = nullptr;
  for (Env*& e : role_parameters) e = nullptr;
}

void CVertexBuffer::ResetVariablesVertexProgram() {
  if (!effect) return;
  CMatrix id;
  id.Id();
  CVector4 zero = {0, 0, 0, 0};
  int n = ConstantCount(effect);
  for (int i = 0; i < n; ++i) {
    const char* name = DeclaredName(effect, i);
    if (!name) continue;
    int kind = ConstantKind(effect, i);
    int count = kind < 65536 ? 1 : (kind >> 16);
    if (count > 256) count = 256;  // the arrays hold 256 elements
    bool matrix = (kind & 0xffff) == 1;
    if (count >= 2) {
      for (int k = 0; k < count; ++k) {
        if (matrix) setMatrixArrayElement(name, k, id);
        else setVector4ArrayElement(name, k, zero);
      }
    } else if (matrix) {
      setMatrix(name, id);
    } else {
      setVector4(name, zero);
    }
  }
  int pv = PixelVectorCount(effect);
  for (int i = 0; i < pv; ++i)
    if (const char* name = PixelVectorName(effect, i)) setVector4(name, zero);
}

void FreeShaderMessage(const char* message) {
  if (!message || message == kBackendRefused || message == kNoText || message == kNoMemory) return;
  free(const_cast<char*>(message));
}

int VertexProgramDefinedVar(CVertexBuffer* vb, const char* name) {
  if (!vb || !vb->effect || !name) return 0;
  if (Shader()->IsConstant && Shader()->IsConstant(vb->effect, name)) return 1;
  int pv = PixelVectorCount(vb->effect);
  for (int i = 0; i < pv; ++i) {
    const char* v = PixelVectorName(vb->effect, i);
    if (v && strcmp(v, name) == 0) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The registry.

CShaderString* IsSameShader(const char* text, int length) {
  if (!text || length < 0) return nullptr;
  for (CElement<CShaderString>* e = AllocatedShaders.First; e; e = e->next)
    if (e->data.length == length && memcmp(e->data.text, text, static_cast<size_t>(length)) == 0) return &e->data;
  return nullptr;
}

CShaderString* RegisterShader(const char* text, int length, CVertexBuffer* owner) {
  if (!text || length < 0) return nullptr;
  char* copy = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
  if (!copy) return nullptr;
  memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = 0;
  return AllocatedShaders.Add(CShaderString{copy, owner, length});
}

void UnregisterShader(CVertexBuffer* owner) {
  CElement<CShaderString>* e = AllocatedShaders.First;
  while (e) {
    CElement<CShaderString>* next = e->next;
    if (e->data.owner == owner) {
      free(e->data.text);
      AllocatedShaders.DelEl(e);
    }
    e = next;
  }
}
