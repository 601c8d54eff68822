// The window program as it starts (ui/MainProgram.h), ended once the calibrated map has been
// painted on its page: the start-up benchmark times it as a whole process. Exits 0 when the
// map came up calibrated, 2 when it did not.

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
        form.findChild<MapCanvas*>("Image1")->installEventFilter(new QuitAfterPaint(&form));
        form.ShowMapPage();
    });
}
