// The baseline: a plain frameless Qt window of the main window's size. With the argument
// "captions" it also shows the main window's Chinese captions in its font, which tells how much
// of the start-up goes to text alone.
#include "shell/FirstPaintProbe.h"
#include "shell/UiFont.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Tovarin"));
    window.resize(899, 630);
    if (app.arguments().contains(QStringLiteral("captions"))) {
        const QStringList captions{QStringLiteral("Tovarin"), QStringLiteral("工具箱"),
                                   QStringLiteral("建筑精选"), QStringLiteral("晴雨表"),
                                   QStringLiteral("游戏娱乐"), QStringLiteral("网站导航"),
                                   QStringLiteral("合作联系"), QStringLiteral("版本号："),
                                   QStringLiteral("检测更新")};
        int x = 6;
        for (const QString &caption : captions) {
            auto *label = new QLabel(caption, &window);
            label->setFont(UiFont(14));
            label->move(x, 100);
            x += 90;
        }
    }
    FirstPaintProbe::attachIfRequested(&window);
    window.show();
    return app.exec();
}
