#pragma once
// Qt's own words that its Chinese translation leaves in English (the file dialog's "Folder" type,
// and dates the file dialog writes in the system's format).
class QApplication;

// Before the QApplication is made: dates written in the system's format come out in Chinese.
void useChineseDates();
// After: the words Qt's translation misses.
void installMissingQtWords(QApplication& app);
