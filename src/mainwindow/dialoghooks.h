#pragma once
// Hands the document windows the dialogs built beside them (document import, single-document audit).
void installDialogHooks();
