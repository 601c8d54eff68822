// The map generator's drawing on small fixtures: degree labels that give way to what the map
// shows, and a border drawn only where another source leaves it out.

#include <QImage>
#include <QtTest>
#include <queue>
#include <vector>

#include "MapFrame.h"
#include "MapRenderer.h"

namespace {

bool IsGround(QRgb pixel) {
    return pixel == qRgb(255, 255, 255) || pixel == GraticuleColour.rgb();
}

int CountOutline(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixel(x, y) == OutlineColour.rgb() ? 1 : 0;
        }
    }
    return count;
}

bool Changed(const QImage& before, const QImage& after, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                return true;
            }
        }
    }
    return false;
}

// Whether the outline pixels form one piece, neighbours counted along the diagonals too.
bool OutlineIsConnected(const QImage& image) {
    std::vector<QPoint> ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == OutlineColour.rgb()) {
                ink.push_back({x, y});
            }
        }
    }
    if (ink.empty()) {
        return false;
    }
    QImage seen(image.size(), QImage::Format_Mono);
    seen.fill(0);
    std::queue<QPoint> next;
    next.push(ink.front());
    seen.setPixel(ink.front(), 1);
    std::size_t reached = 0;
    while (!next.empty()) {
        const QPoint p = next.front();
        next.pop();
        ++reached;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint q(p.x() + dx, p.y() + dy);
                if (image.valid(q) && !seen.pixelIndex(q) &&
                    image.pixel(q) == OutlineColour.rgb()) {
                    seen.setPixel(q, 1);
                    next.push(q);
                }
            }
        }
    }
    return reached == ink.size();
}

}  // namespace

class MapRendererTest : public QObject {
    Q_OBJECT

  private slots:
    // A coast along the whole bottom edge and a ring at the left end of a parallel: the labels
    // change only white ground and graticule, the meridians' labels move to the top edge and the
    // parallel's label to the right edge.
    void labelsGiveWayToOutlinesAndRings() {
        const MapFrame frame = MapFrame::Fitted(-20, 20, -20, 20, 200, 200);
        MapRenderer renderer(frame);
        renderer.DrawGraticule(10);
        const long double nearBottom = frame.South() + 0.5L;
        renderer.DrawOutlines({{{-25, nearBottom}, {25, nearBottom}}});
        const LatLong besideParallel{0, frame.West() + 0.3L};
        renderer.DrawRing(besideParallel, QColor(0, 0, 255));
        const QImage before = renderer.Image();
        renderer.DrawGraticuleLabels(10);
        const QImage& after = renderer.Image();

        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    QVERIFY2(IsGround(before.pixel(x, y)) && IsGround(after.pixel(x, y)),
                             qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
                }
            }
        }
        const int bottomRow = frame.Row(nearBottom);
        QVERIFY(!Changed(before, after, QRect(0, bottomRow - 8, after.width(), 8)));
        for (const int lon : {-10, 0, 10}) {
            const int x = frame.Column(lon);
            QVERIFY2(Changed(before, after, QRect(x + 1, 0, 30, 10)),
                     qPrintable(QString::number(lon)));
        }
        const int equator = frame.Row(0);
        QVERIFY(!Changed(before, after, QRect(0, equator - 8, 40, 16)));
        QVERIFY(Changed(before, after, QRect(after.width() - 40, equator - 8, 40, 16)));
    }

    // The second source's border runs within a pixel of the first one's shore (as two sources of
    // one border do), then leaves it across open water and comes back: only the stretch away is
    // added, with no doubled line beside the shore, and it joins the shore at both ends.
    void awayFromDrawsOnlyWhereTheOtherSourceLeavesOut() {
        const MapFrame frame = MapFrame::Fitted(-20, 20, -20, 20, 200, 200);
        const GeoPath shore{{-15, 0}, {15, 0}};
        const long double offset = 0.6L / frame.Scale();  // 0.6 pixels north of the shore
        const GeoPath border{{-15, offset}, {-5, offset}, {-5, 8},
                             {5, 8},        {5, offset},  {15, offset}};
        MapRenderer alone(frame);
        alone.DrawOutlines({shore});
        MapRenderer both(frame);
        both.DrawOutlines({shore});
        both.DrawAwayFrom({border}, {shore}, 1);

        const int row = frame.Row(0);
        const QRect alongShore(frame.Column(-14), row - 2, frame.Column(14) - frame.Column(-14), 5);
        const QRect leftOfDetour(alongShore.left(), row - 2, frame.Column(-6) - alongShore.left(),
                                 5);
        QCOMPARE(CountOutline(both.Image(), leftOfDetour),
                 CountOutline(alone.Image(), leftOfDetour));
        const QRect detourTop(frame.Column(-4), frame.Row(8) - 1,
                              frame.Column(4) - frame.Column(-4), 3);
        QVERIFY(CountOutline(both.Image(), detourTop) >= detourTop.width());
        QVERIFY(OutlineIsConnected(both.Image()));
    }
};

QTEST_MAIN(MapRendererTest)
#include "MapRendererTest.moc"
