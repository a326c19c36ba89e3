#include "shell/Common.h"
#include "shell/FirstPaintProbe.h"
#include "shell/TvnApplication.h"
#include "shell/tvnMainFrm.h"

#include <QDir>

int main(int argc, char *argv[])
{
    RegisterReportControls();
    TvnApplication app(argc, argv);
    // Catalogues name their pictures and programs relative to the program directory, which
    // is where the program runs from whatever started it.
    QDir::setCurrent(ProgramDirectory());
    TtvnMainFrm window;
    FirstPaintProbe::attachIfRequested(&window);
    window.show();
    return app.exec();
}
