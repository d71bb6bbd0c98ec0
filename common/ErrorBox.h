// The programs' error box and the guard that keeps exceptions inside the event handlers.
// Exports: ShowErrorBox, SetErrorBoxSink, RunGuarded.
#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Shows the message as the programs' default error handler does: a critical box with the
// error icon, an OK button, the application's display name as caption and the text after
// ErrorBoxText's "." rule.
void ShowErrorBox(QWidget* parent, const QString& message);

// Replaces the box by a function that receives the final text (after the "." rule); tests
// use it to read messages without a modal loop. An empty function restores the box.
void SetErrorBoxSink(std::function<void(const QString&)> sink);

// Calls action and shows any exception it throws in the error box, so that no exception
// crosses the Qt event loop. Returns false when an exception was shown.
bool RunGuarded(QWidget* parent, const std::function<void()>& action);
