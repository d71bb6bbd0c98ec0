// The programs' error box and the guard that keeps exceptions inside the event handlers.
#include "ErrorBox.h"

#include "ErrorText.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {
// The sink sits in a function-local static, so it exists from its first use, whichever of
// SetErrorBoxSink or ShowErrorBox is called first.
std::function<void(const QString&)>& Sink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
} // namespace

void SetErrorBoxSink(std::function<void(const QString&)> sink) {
    Sink() = std::move(sink);
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    const QString text = QString::fromStdString(ErrorBoxText(message.toStdString()));
    // An empty std::function tests false, so setting an empty sink brings the box back; a set sink
    // receives the text after the "." rule and no box appears.
    if (Sink()) {
        Sink()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    // exec() runs a modal loop and returns only after the user closes the box.
    box.exec();
}

bool RunGuarded(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox(parent, QString::fromStdString(e.what()));
    } catch (...) {
        // An exception of any other type carries no text, so a fixed message is shown instead.
        ShowErrorBox(parent, QStringLiteral("Unknown error"));
    }
    return false;
}
