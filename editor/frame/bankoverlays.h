// The bank and replicate overlays.
#pragma once

// Each draws its overlay; true when it closes.
bool ViewReplicatesAdded();
bool ViewBankObjects();
