#include "Form1.h"
#include "Icons.h"
#include "MainWindow.h"
#include "QtPlatform.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tunedeck"));
    QApplication::setDesktopFileName(QStringLiteral("tunedeck"));
    QApplication::setWindowIcon(Icons::program());

    QtPlatform platform;
    tunedeck::Form1 form(platform);
    MainWindow window(form);
    platform.attach(&window);
    // A second copy hands over to the first and ends here, having shown and written nothing.
    if (!form.Form_Load())
        return 0;
    return QApplication::exec();
}
