// The baseline: a plain frameless Qt window of the main window's size.
#include "shell/FirstPaintProbe.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Tovarin"));
    window.resize(899, 630);
    FirstPaintProbe::attachIfRequested(&window);
    window.show();
    return app.exec();
}
