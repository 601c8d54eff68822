// The window program as it starts (ui/MainProgram.h), ended once the calibrated map has been
// painted on its page: the start-up benchmark times it as a whole process. Exits 0 when the
// map came up calibrated, 2 when it did not.
//
// With QUILLMAP_PROBE_FIRST_SCREEN set it ends instead after the first paint that follows the
// start: the window as the program starts, the Introduction page in front and the map loaded
// and calibrated behind it, without the second whole-page paint that bringing the map page to
// the front costs.

#include <QApplication>
#include <QTabWidget>
#include <cstdio>

#include "QuitAfterPaint.h"
#include "ui/MainProgram.h"
#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

int main(int argc, char* argv[]) {
    return RunMainProgram(argc, argv, [](TForm1& form) {
        if (form.Core().Scaling || form.findChild<MapCanvas*>("Image1")->Bitmap().isNull()) {
            std::fprintf(stderr, "the map did not come up calibrated\n");
            QCoreApplication::exit(2);
            return;
        }
        if (!qEnvironmentVariableIsEmpty("QUILLMAP_PROBE_FIRST_SCREEN")) {
            // The start changed the page's tab and the status bar, which are painted next.
            qApp->installEventFilter(new QuitAfterPaint(&form));
            return;
        }
        form.findChild<MapCanvas*>("Image1")->installEventFilter(new QuitAfterPaint(&form));
        form.ShowMapPage();
    });
}
