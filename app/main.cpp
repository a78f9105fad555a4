#include "Desktop.h"
#include "UExcept.h"
#include "UMain.h"
#include "USplash.h"

// The program: the application object (which reports every escaped exception), the
// splash, the main window, the message loop.
int main(int argc, char **argv)
{
    TApplicazione app(argc, argv);
    ImpostaIdentitaDesktop();
    auto *splash = new TfrmSplash;
    splash->MostraEAttendi();
    TfrmMain principale;
    splash->close();
    delete splash;
    principale.show();
    return app.exec();
}
