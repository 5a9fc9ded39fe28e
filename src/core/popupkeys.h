#pragma once
// Drop-down lists and menus while they are open: their keys are their own (Esc closes the list, never
// the window under it, whose shortcuts would otherwise take the key first), and a drop-down list is
// as wide as its longest entry.
class QApplication;

void installPopupKeyGuard(QApplication& app);
