#pragma once
// For the window's tests and benchmarks only: what they reach of the window beyond its controls,
// which they find by their object names. The program itself never includes this.

#include "ui/U_Quillmap.h"

struct TForm1TestAccess {
    static MainWindowCore& Core(TForm1& form) { return form.core_; }
    static QFileDialog* LoadMapDlg(TForm1& form) { return form.LoadMapDlg(); }
};
