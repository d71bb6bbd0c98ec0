// What a window's user cannot change while a run is in progress, held for the run's duration.
// Exports: TRunInputLock.
#pragma once

#include <QPointer>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class QLineEdit;
class QObject;
class QWidget;

// While it lives: the edits are read-only (not disabled, so their text stays readable), the
// `deaf` widgets ignore the mouse and the keyboard (radio buttons whose choice the run has read
// already), and a busy cursor shows over the application. Its destruction restores each edit's
// read-only state, the widgets' input and the cursor.
class TRunInputLock {
  public:
    TRunInputLock(std::initializer_list<QLineEdit*> edits, std::initializer_list<QWidget*> deaf);
    ~TRunInputLock();
    TRunInputLock(const TRunInputLock&) = delete;
    TRunInputLock& operator=(const TRunInputLock&) = delete;

  private:
    // Each edit with its read-only state before the run.
    std::vector<std::pair<QPointer<QLineEdit>, bool>> FEdits;
    std::vector<QPointer<QWidget>> FDeaf;
    std::unique_ptr<QObject> FInputFilter;
};
