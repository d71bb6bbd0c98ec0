// Mirethal: the CPU rectifier simulator's main block.
#include "UnitMirethal.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The error box takes its caption from the application name (as the display name); a
    // display name of its own would be appended to every window title.
    QApplication::setApplicationName(QStringLiteral("Raduravud"));
    TForm1 form;
    form.show();
    return QApplication::exec();
}
