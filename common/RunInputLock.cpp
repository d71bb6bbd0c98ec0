// The inputs a run has read, held still for its duration.
#include "RunInputLock.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

namespace {

// Swallows the mouse and keyboard events of the widgets it is installed on.
class TInputFilter final : public QObject {
  public:
    // Returning true consumes the event, so the watched widget never gets clicks or keys; every
    // other event, paint and resize included, passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

TRunInputLock::TRunInputLock(std::initializer_list<QLineEdit*> edits,
                             std::initializer_list<QWidget*> deaf)
    : FInputFilter(std::make_unique<TInputFilter>()) {
    for (QLineEdit* edit : edits) {
        // The edit's earlier read-only state is kept, so the destructor restores it instead of
        // making every edit editable.
        FEdits.emplace_back(edit, edit->isReadOnly());
        edit->setReadOnly(true);
    }
    for (QWidget* widget : deaf) {
        FDeaf.emplace_back(widget);
        widget->installEventFilter(FInputFilter.get());
    }
    // The busy cursor is pushed onto the override stack; the destructor's one
    // restoreOverrideCursor pops it.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TRunInputLock::~TRunInputLock() {
    QApplication::restoreOverrideCursor();
    // An edit or widget destroyed while the lock was held shows up as a null QPointer and is
    // skipped.
    for (const auto& [edit, wasReadOnly] : FEdits)
        if (!edit.isNull())
            edit->setReadOnly(wasReadOnly);
    for (const QPointer<QWidget>& widget : FDeaf)
        if (!widget.isNull())
            widget->removeEventFilter(FInputFilter.get());
}
