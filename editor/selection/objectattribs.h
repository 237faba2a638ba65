// Attribute edits of the selected object of the current mode, as the
// attribute panel asks for them.
#pragma once

// The selected object's attribute (interior kind or physics mode) becomes
// value and the object is marked changed; nothing without a selected object.
void ModifySelectedWOAttributes(int value);
// The selected object's environment mapping on or off, marked changed.
void ModifySelectedWOEnv(bool on);
