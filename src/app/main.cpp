#include "shell/Common.h"
#include "shell/FirstPaintProbe.h"
#include "shell/TvnApplication.h"
#include "shell/tvnMainFrm.h"

int main(int argc, char *argv[])
{
    RegisterReportControls();
    TvnApplication app(argc, argv);
    TtvnMainFrm window;
    FirstPaintProbe::attachIfRequested(&window);
    window.show();
    return app.exec();
}
