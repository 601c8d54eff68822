#include "ui/MapBasis.h"

#include "ui/MapCanvas.h"
#include "ui/U_Quillmap.h"

bool MapBasis::operator==(const MapBasis& other) const {
    const ScaleReference& a = Reference;
    const ScaleReference& b = other.Reference;
    return Calibrated == other.Calibrated && a.XScale == b.XScale && a.YScale == b.YScale &&
           a.RefProjX == b.RefProjX && a.RefProjY == b.RefProjY && a.RefPixelX == b.RefPixelX &&
           a.RefPixelY == b.RefPixelY && MapPath == other.MapPath && Width == other.Width &&
           Height == other.Height;
}

MapBasis CurrentMapBasis(const TForm1& form) {
    const MainWindowCore& core = form.Core;
    const QSize size = form.Image1->Bitmap().size();
    return MapBasis{!core.Scaling, core.Reference(), core.MapPath, size.width(), size.height()};
}
