// Executable memory of generated script code, the processor check, the
// fault exits of pieces and their run, and the pieces of an operation.
#include <stdarg.h>    // Required for: va_list
#include <stdio.h>     // Required for: vsnprintf(), fprintf()
#include <stdlib.h>    // Required for: malloc(), free()
#include <fcntl.h>     // Required for: fcntl() seals
#include <string.h>    // Required for: memcpy()
#include <sys/mman.h>  // Required for: mmap(), mprotect(), munmap(), memfd_create()
#include <unistd.h>    // Required for: write(), close()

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
std::atomic<int> failing_sealed{0};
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
void NativeFailSealedFiles(int n) { failing_sealed = n; }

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

namespace {

// The code written into a sealed memory file and mapped read+execute from
// it: no writable mapping of it ever exists, and the seals keep the file
// from changing under the mapping. Null when the system refuses any step.
uint8_t* MapSealed(const uint8_t* code, size_t size) {
  if (failing_sealed.load() > 0) {
    failing_sealed--;
    return nullptr;
  }
#if defined(MFD_ALLOW_SEALING) && defined(F_ADD_SEALS)
  const int fd = memfd_create("velmora-script-code", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, code + done, size - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  void* p = MAP_FAILED;
  if (done == size && fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0)
    p = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#else
  (void)code;
  (void)size;
  return nullptr;
#endif
}

}  // namespace

uint8_t* NativeMapCode(const uint8_t* code, size_t size, const char** why) {
  *why = "could not be mapped";
  if (size == 0 || failing_maps.load() > 0) {
    if (size) failing_maps--;
    return nullptr;
  }
  if (failing_protections.load() > 0) {
    failing_protections--;
    *why = "could not be made executable";
    return nullptr;
  }
  if (uint8_t* p = MapSealed(code, size)) return p;
  // Without memory files: an anonymous block filled writable, then switched.
  uint8_t* block = NativeMapBlock(size);
  if (!block) return nullptr;
  memcpy(block, code, size);
  if (NativeProtectBlock(block, size)) return block;
  NativeUnmapBlock(block, size);
  *why = "could not be made executable";
  return nullptr;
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

bool InitAsmCodeSto(Fonction* f, OperationScaned* op, int size) {
  InitGenCode(f);
  if (size <= 0 || size > NATIVE_PIECE_MAX) return false;
  void* p = malloc(size_t(size));
  if (!p) return false;
  op->code_next = p;
  op->code_b = int16_t(size);
  return true;
}

void InitGenCode(Fonction* f) { f->n_bool_temps = f->n_int_temps = f->n_float_temps = 0; }

#if defined(__x86_64__)
extern "C" {
__attribute__((visibility("hidden"))) void velmora_native_fault(const uint8_t* return_address);
__attribute__((visibility("hidden"))) void velmora_native_pointer_fault(const uint8_t* return_address);
}

// A piece is an ordinary function of no arguments (the templates keep rbx,
// rbp and r12 to r15, and between two templates nothing is pushed). A failed
// check calls a stub with the fault cell in rdi while its template has rbx
// pushed (and rcx after it for the string templates): the stub restores rbx,
// drops the piece's frame, notes where the piece left in the fault cell,
// reports, and returns to the piece's caller with -1 in rax.
asm(R"(
  .text
  .p2align 4
  .globl NativeFaultStub
  .hidden NativeFaultStub
  .type NativeFaultStub, @function
NativeFaultStub:
  .intel_syntax noprefix
  mov rsi, qword ptr [rsp]
  mov rbx, qword ptr [rsp + 8]
  add rsp, 16
velmora_native_leave_faulted:
  mov qword ptr [rdi], rsi
  fninit
  sub rsp, 8
  mov rdi, rsi
  call velmora_native_fault
  add rsp, 8
  mov rax, -1
  ret
  .size NativeFaultStub, .-NativeFaultStub
  .p2align 4
  .globl NativeFaultStub2
  .hidden NativeFaultStub2
  .type NativeFaultStub2, @function
NativeFaultStub2:
  mov rsi, qword ptr [rsp]
  mov rbx, qword ptr [rsp + 16]
  add rsp, 24
  jmp velmora_native_leave_faulted
  .size NativeFaultStub2, .-NativeFaultStub2
  .p2align 4
  .globl NativePointerFaultStub
  .hidden NativePointerFaultStub
  .type NativePointerFaultStub, @function
NativePointerFaultStub:
  mov rsi, qword ptr [rsp]
  mov rbx, qword ptr [rsp + 16]
  add rsp, 24
  mov qword ptr [rdi], rsi
  fninit
  sub rsp, 8
  mov rdi, rsi
  call velmora_native_pointer_fault
  add rsp, 8
  mov rax, -1
  ret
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
extern "C" void NativeFaultStub2() {}
extern "C" void NativePointerFaultStub() {}
#endif

int NativeFaultOffset(const void* code) { return int(fault_return - static_cast<const uint8_t*>(code)); }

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

extern "C" __attribute__((visibility("hidden"))) float velmora_native_call_float(ScriptCallSite* site) {
  return ScriptRunBuiltinFloat(site->callee, site->params);
}
extern "C" __attribute__((visibility("hidden"))) int velmora_native_call_int(ScriptCallSite* site) {
  return ScriptRunBuiltinInt(site->callee, site->params);
}
extern "C" float NativeCallIntrinsicFloat(ScriptCallSite* site) {
  return float(ScriptNodeIntrinsic(site->callee, site->intrinsic));
}
extern "C" int NativeCallIntrinsicInt(ScriptCallSite* site) {
  return ScriptNodeIntrinsic(site->callee, site->intrinsic);
}
#if !defined(__x86_64__)
extern "C" float NativeCallFloat(ScriptCallSite* site) { return velmora_native_call_float(site); }
extern "C" int NativeCallInt(ScriptCallSite* site) { return velmora_native_call_int(site); }
#endif

bool NativeRun(Fonction* f, const void* code, int* fault_offset, int* result) {
#if defined(__x86_64__)
  f->native_frame = nullptr;
  const int r = reinterpret_cast<int (*)()>(const_cast<void*>(code))();
  if (!f->native_frame) {
    if (result) *result = r;
    return true;
  }
  f->native_frame = nullptr;
  if (fault_offset) *fault_offset = NativeFaultOffset(code);
  return false;
#else
  (void)f;
  (void)code;
  (void)fault_offset;
  if (result) *result = 0;
  return true;
#endif
}
