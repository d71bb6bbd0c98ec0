// Mirethal: the CPU rectifier simulator's main block.
#include "UnitMirethal.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The error box takes its caption from the application title.
    QApplication::setApplicationDisplayName(QStringLiteral("Raduravud"));
    TForm1 form;
    form.show();
    return QApplication::exec();
}
