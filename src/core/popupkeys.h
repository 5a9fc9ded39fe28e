#pragma once
// While a drop-down list or a menu is open, its keys are its own: Esc closes the list, never the
// window under it (whose shortcuts would otherwise take the key first).
class QApplication;

void installPopupKeyGuard(QApplication& app);
