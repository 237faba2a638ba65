// Shared between the native code files: the run-time stubs that generated
// code calls and the executable block helpers.
#pragma once

#include <stddef.h>
#include <stdint.h>

class Fonction;

extern "C" {
// Leaves a piece after a failed bounds check: entered by a call from the
// piece with the fault frame cell in rdi.
void NativeFaultStub();
// The same for a missing pointer (a string without text): the pointer error.
void NativePointerFaultStub();
// A remainder by zero: raises the error; called with rsp aligned.
void NativeModuloByZero();
// Runs a built-in as the walk does, for its float or int result; called
// with rsp aligned.
float NativeCallFloat(Fonction* callee);
int NativeCallInt(Fonction* callee);
}

// The executable block: mapped read+write, then switched to read+execute.
// Null / false on failure (logged by the caller).
uint8_t* NativeMapBlock(size_t size);
bool NativeProtectBlock(void* block, size_t size);
void NativeUnmapBlock(void* block, size_t size);
// Test hook: rsp modulo 16 on entry of the last call-out (8 when the
// caller's rsp was aligned at the call) and the x87 status word there.
void NativeLastCallOut(uint32_t* rsp_mod16, uint16_t* fpu_status);
// Test hooks: the next n mappings (or protections) fail.
void NativeFailMappings(int n);
void NativeFailProtections(int n);
