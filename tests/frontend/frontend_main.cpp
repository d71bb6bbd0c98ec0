// Entry point of the window tests: a QApplication on the offscreen platform (unless another is
// chosen), the programs' application name, and the device library around the tests.
#include "CuBlasMtxVec.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Named as the programs name themselves, so error boxes get the same caption.
    QCoreApplication::setApplicationName(QStringLiteral("Raduravud"));
    const TDeviceSession deviceSession;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
