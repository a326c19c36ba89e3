#include "shell/TvnApplication.h"

#include <QWidget>

int main(int argc, char *argv[])
{
    TvnApplication app(argc, argv);
    QWidget window;
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Tovarin"));
    window.resize(899, 630);
    window.show();
    return app.exec();
}
