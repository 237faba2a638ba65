// The message, wait-cursor, box-outline and progress hooks of the mesh operations.
#include "modelling/hooks.h"

#include <string.h>  // Required for: strncpy()

ModellingMessageFunction ModellingMessageHook = nullptr;
ModellingWaitFunction ModellingWaitHook = nullptr;
ModellingShowBoxFunction ModellingShowBoxHook = nullptr;
ModellingProgressFunction ModellingProgressHook = nullptr;
char ModellingMessageText[1024] = "";
int ModellingWaitCalls = 0;
float ModellingProgressValue = 0.0f;

void ModellingMessage(const char* text) {
  if (!text) text = "";
  strncpy(ModellingMessageText, text, sizeof ModellingMessageText - 1);
  ModellingMessageText[sizeof ModellingMessageText - 1] = 0;
  if (ModellingMessageHook) ModellingMessageHook(text);
}

void ModellingWait() {
  ++ModellingWaitCalls;
  if (ModellingWaitHook) ModellingWaitHook();
}

void ModellingShowBox(int slot, CObject3D* obj, CPOB* box) {
  if (ModellingShowBoxHook) ModellingShowBoxHook(slot, obj, box);
}

void ModellingProgressInit(const char* title) {
  ModellingProgressValue = 0;
  if (ModellingProgressHook) ModellingProgressHook(title ? title : "", 0, 0);
}

void ModellingProgressSet(float value) {
  ModellingProgressValue = value;
  if (ModellingProgressHook) ModellingProgressHook("", value, 1);
}

void ModellingProgressEnd() {
  if (ModellingProgressHook) ModellingProgressHook("", ModellingProgressValue, 2);
}
