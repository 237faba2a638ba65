// Shared between the native code files: the run-time stubs that generated
// code calls and the executable block helpers.
#pragma once

#include <stddef.h>
#include <stdint.h>

class Fonction;
struct ScriptCallSite;

extern "C" {
// Leave a piece after a failed bounds check: entered by a call from the
// piece with the function's fault cell in rdi, from a template that has
// pushed rbx (NativeFaultStub) or rbx then rcx (NativeFaultStub2).
void NativeFaultStub();
void NativeFaultStub2();
// The same for a missing pointer (a string without text, rbx then rcx
// pushed): the pointer error.
void NativePointerFaultStub();
// A remainder by zero: raises the error; called with rsp aligned.
void NativeModuloByZero();
// Runs a built-in as the walk does, for its float or int result; called
// with rsp aligned.
float NativeCallFloat(ScriptCallSite* site);
int NativeCallInt(ScriptCallSite* site);
// Runs an intrinsic site's node as the walk does (nothing recorded on the way).
float NativeCallIntrinsicFloat(ScriptCallSite* site);
int NativeCallIntrinsicInt(ScriptCallSite* site);
}

// Offset in the piece at code just after the check that faulted last.
int NativeFaultOffset(const void* code);
// The read+execute block holding a copy of code: written into a sealed
// memory file and mapped from it, or (without those) mapped read+write,
// filled, then switched. Null on failure, *why saying which step failed
// (logged by the caller).
uint8_t* NativeMapCode(const uint8_t* code, size_t size, const char** why);
// An anonymous block: mapped read+write, then switched to read+execute.
// Null / false on failure.
uint8_t* NativeMapBlock(size_t size);
bool NativeProtectBlock(void* block, size_t size);
void NativeUnmapBlock(void* block, size_t size);
// Test hook: rsp modulo 16 on entry of the last call-out (8 when the
// caller's rsp was aligned at the call) and the x87 status word there.
void NativeLastCallOut(uint32_t* rsp_mod16, uint16_t* fpu_status);
// Test hooks: the next n mappings (or protections) fail.
void NativeFailMappings(int n);
void NativeFailProtections(int n);
// Test hook: the next n sealed memory files fail (the anonymous block is
// used instead).
void NativeFailSealedFiles(int n);
