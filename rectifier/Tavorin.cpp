// Tavorin's main block: the device library around the main window and its message loop.
#include "UnitTavorin.h"

#include "CuBlasMtxVec.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The error boxes' caption. Set as the application name: Qt appends a display name to
    // every window title, and the display name falls back to the application name.
    QCoreApplication::setApplicationName(QStringLiteral("Raduravud"));
    // Started before the window exists, shut down after the message loop has ended.
    const TDeviceSession deviceSession;
    UnitTavorin::TForm1 form1;
    form1.show();
    return application.exec();
}
