// Executable memory of generated script code, the processor check, the
// entry of a piece with its fault exit, and the pieces of an operation.
#include <stdarg.h>    // Required for: va_list
#include <stdio.h>     // Required for: vsnprintf(), fprintf()
#include <stdlib.h>    // Required for: malloc(), free()
#include <sys/mman.h>  // Required for: mmap(), mprotect(), munmap()

#include <atomic>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "script/execute.h"
#include "script/expression.h"
#include "script/native.h"
#include "script/nativeinternal.h"
#include "script/program.h"

namespace {

std::atomic<bool> force_unsupported{false};
std::atomic<int> failing_maps{0};
std::atomic<int> failing_protections{0};
thread_local char last_log[256];
thread_local const uint8_t* fault_return = nullptr;

bool Sse3() {
#if defined(__x86_64__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  return (c & bit_SSE3) != 0;
#else
  return false;
#endif
}

}  // namespace

bool NativeSupported() {
  static const bool has = Sse3();
  return has && !force_unsupported.load();
}

void NativeForceUnsupported(bool unsupported) { force_unsupported = unsupported; }

const char* NativeLastLog() { return last_log; }
void NativeClearLog() { last_log[0] = 0; }

void NativeLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(last_log, sizeof last_log, format, args);
  va_end(args);
  fprintf(stderr, "%s\n", last_log);
}

void NativeFailMappings(int n) { failing_maps = n; }
void NativeFailProtections(int n) { failing_protections = n; }

uint8_t* NativeMapBlock(size_t size) {
  if (size == 0) return nullptr;
  if (failing_maps.load() > 0) {
    failing_maps--;
    return nullptr;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

bool NativeProtectBlock(void* block, size_t size) {
  if (failing_protections.load() > 0) {
    failing_protections--;
    return false;
  }
  return mprotect(block, size, PROT_READ | PROT_EXEC) == 0;
}

void NativeUnmapBlock(void* block, size_t size) {
  if (block && size) munmap(block, size);
}

bool InitAsmCode(Fonction* f, OperationScaned* op, int size) {
  InitGenCode(f);
  if (size <= 0 || size > NATIVE_PIECE_MAX) return false;
  void* p = malloc(size_t(size));
  if (!p) return false;
  op->code = reinterpret_cast<void (*)()>(p);
  op->code_a = int16_t(size);
  return true;
}

void InitGenCode(Fonction* f) { f->n_bool_temps = f->n_int_temps = f->n_float_temps = 0; }

#if defined(__x86_64__)
extern "C" {
__attribute__((visibility("hidden"))) int64_t velmora_native_enter(const void* code, void** frame);
__attribute__((visibility("hidden"))) void velmora_native_fault(const uint8_t* return_address);
__attribute__((visibility("hidden"))) void velmora_native_pointer_fault(const uint8_t* return_address);
}

// Entry: the callee-saved registers the templates use (rbx, rbp) kept, the
// previous fault frame saved, rsp 16-byte aligned before the call into the
// piece. The fault stub returns to the frame saved here with -1 in rax; a
// normal return gives the piece's eax zero-extended.
asm(R"(
  .text
  .p2align 4
  .globl velmora_native_enter
  .hidden velmora_native_enter
  .type velmora_native_enter, @function
velmora_native_enter:
  .intel_syntax noprefix
  push rbp
  push rbx
  push qword ptr [rsi]
  push rsi
  sub rsp, 8
  mov qword ptr [rsi], rsp
  call rdi
  mov eax, eax
velmora_native_leave:
  add rsp, 8
  pop rsi
  pop qword ptr [rsi]
  pop rbx
  pop rbp
  ret
  .size velmora_native_enter, .-velmora_native_enter
  .p2align 4
  .globl NativeFaultStub
  .hidden NativeFaultStub
  .type NativeFaultStub, @function
NativeFaultStub:
  mov rsi, qword ptr [rsp]
  mov rsp, qword ptr [rdi]
  fninit
  mov rdi, rsi
  call velmora_native_fault
  mov rax, -1
  jmp velmora_native_leave
  .size NativeFaultStub, .-NativeFaultStub
  .p2align 4
  .globl NativePointerFaultStub
  .hidden NativePointerFaultStub
  .type NativePointerFaultStub, @function
NativePointerFaultStub:
  mov rsi, qword ptr [rsp]
  mov rsp, qword ptr [rdi]
  fninit
  mov rdi, rsi
  call velmora_native_pointer_fault
  mov rax, -1
  jmp velmora_native_leave
  .size NativePointerFaultStub, .-NativePointerFaultStub
  .att_syntax prefix
)");

void velmora_native_fault(const uint8_t* return_address) {
  fault_return = return_address;
  SEGFAULT();
}
void velmora_native_pointer_fault(const uint8_t* return_address) {
  fault_return = return_address;
  PTRFAULT();
}
#else
extern "C" void NativeFaultStub() {}
extern "C" void NativePointerFaultStub() {}
#endif

extern "C" __attribute__((visibility("hidden"))) void velmora_native_modulo_by_zero() { ScriptIntModByZero(); }

#if defined(__x86_64__)
// The call-outs note the stack alignment and the x87 status word at the
// call before handing on to C.
extern "C" {
__attribute__((visibility("hidden"))) uint32_t velmora_native_callout_rsp = 0;
__attribute__((visibility("hidden"))) uint16_t velmora_native_callout_fsw = 0;
}
asm(R"(
  .text
  .p2align 4
  .globl NativeModuloByZero
  .hidden NativeModuloByZero
  .type NativeModuloByZero, @function
NativeModuloByZero:
  .intel_syntax noprefix
  mov rax, rsp
  and eax, 15
  mov dword ptr [rip + velmora_native_callout_rsp], eax
  fnstsw ax
  mov word ptr [rip + velmora_native_callout_fsw], ax
  jmp velmora_native_modulo_by_zero
  .size NativeModuloByZero, .-NativeModuloByZero
  .p2align 4
  .globl NativeCallFloat
  .hidden NativeCallFloat
  .type NativeCallFloat, @function
NativeCallFloat:
  mov rax, rsp
  and eax, 15
  mov dword ptr [rip + velmora_native_callout_rsp], eax
  fnstsw ax
  mov word ptr [rip + velmora_native_callout_fsw], ax
  jmp velmora_native_call_float
  .size NativeCallFloat, .-NativeCallFloat
  .p2align 4
  .globl NativeCallInt
  .hidden NativeCallInt
  .type NativeCallInt, @function
NativeCallInt:
  mov rax, rsp
  and eax, 15
  mov dword ptr [rip + velmora_native_callout_rsp], eax
  fnstsw ax
  mov word ptr [rip + velmora_native_callout_fsw], ax
  jmp velmora_native_call_int
  .size NativeCallInt, .-NativeCallInt
  .att_syntax prefix
)");

void NativeLastCallOut(uint32_t* rsp_mod16, uint16_t* fpu_status) {
  *rsp_mod16 = velmora_native_callout_rsp;
  *fpu_status = velmora_native_callout_fsw;
}
#else
extern "C" void NativeModuloByZero() { velmora_native_modulo_by_zero(); }
void NativeLastCallOut(uint32_t* rsp_mod16, uint16_t* fpu_status) {
  *rsp_mod16 = 8;
  *fpu_status = 0;
}
#endif

extern "C" __attribute__((visibility("hidden"))) float velmora_native_call_float(Fonction* callee) {
  return callee->floatExecute(nullptr, nullptr);
}
extern "C" __attribute__((visibility("hidden"))) int velmora_native_call_int(Fonction* callee) {
  return callee->intExecute(nullptr, nullptr);
}
#if !defined(__x86_64__)
extern "C" float NativeCallFloat(Fonction* callee) { return velmora_native_call_float(callee); }
extern "C" int NativeCallInt(Fonction* callee) { return velmora_native_call_int(callee); }
#endif

bool NativeRun(Fonction* f, const void* code, int* fault_offset, int* result) {
#if defined(__x86_64__)
  int64_t r = velmora_native_enter(code, &f->native_frame);
  if (r >= 0) {
    if (result) *result = int(r);
    return true;
  }
  if (fault_offset) *fault_offset = int(fault_return - static_cast<const uint8_t*>(code));
  return false;
#else
  (void)f;
  (void)code;
  (void)fault_offset;
  if (result) *result = 0;
  return true;
#endif
}
