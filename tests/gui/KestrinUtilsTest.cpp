// The memo helpers: the paragraph reformatting as a table of texts, its control wrapper, the
// formatting margins, and the shape of the help text that the Introduction page reformats.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>
#include <string>
#include <vector>

#include "ui/KestrinUtils.h"

Q_DECLARE_METATYPE(std::string)

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    // Every line, the last included, ends with CR LF.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos;
         end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));  // an unterminated last line
    }
    return lines;
}

std::string HelpText() {
    QFile file(QStringLiteral(":/Introduction.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

// The resources live in the window's static library.
static void InitialiseResources() {
    Q_INIT_RESOURCE(QuillmapResources);
}

class KestrinUtilsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { InitialiseResources(); }

    void reformatText_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("line break joins, paragraph break stays")
            << std::string("one\r\ntwo\r\n\r\nthree") << std::string("one two\r\n\r\nthree");
        QTest::newRow("three breaks: paragraph, then a leading space")
            << std::string("a\r\n\r\n\r\nb") << std::string("a\r\n\r\n b");
        QTest::newRow("four breaks: two paragraph breaks")
            << std::string("a\r\n\r\n\r\n\r\nb") << std::string("a\r\n\r\n\r\n\r\nb");
        QTest::newRow("heading shares its line with the dashes")
            << std::string("Head:\r\n-----\r\n\r\nBody one\r\nbody two")
            << std::string("Head: -----\r\n\r\nBody one body two");
        QTest::newRow("trailing line break becomes a space")
            << std::string("end\r\n") << std::string("end ");
        QTest::newRow("CR CR already there is a paragraph break")
            << std::string("a\r\rb") << std::string("a\r\n\r\nb");
        QTest::newRow("no CR LF is unchanged")
            << std::string("plain text") << std::string("plain text");
        QTest::newRow("bare LF is no line break here")
            << std::string("a\nb") << std::string("a\nb");
        QTest::newRow("empty") << std::string() << std::string();
    }

    void reformatText() {
        QFETCH(std::string, text);
        QFETCH(std::string, expected);
        const std::string once = ReformatMemoText(text);
        QCOMPARE(once, expected);
        QCOMPARE(ReformatMemoText(once), once);  // a second pass changes nothing
    }

    void reformatMemoRewritesTextAndSwitchesWrapOn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lines") << "one\ntwo\n\nthree"
                               << "one two\n\nthree";
        QTest::newRow("empty") << QString() << QString();
    }

    void reformatMemoRewritesTextAndSwitchesWrapOn() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TMemo memo;
        memo.setLineWrapMode(QTextEdit::NoWrap);
        memo.setPlainText(text);
        ReformatMemo(memo);
        QCOMPARE(memo.toPlainText(), expected);
        QCOMPARE(memo.lineWrapMode(), QTextEdit::WidgetWidth);
    }

    void marginsAreMeasuredFromTheClientRectangle_data() {
        QTest::addColumn<QMargins>("earlier");
        QTest::addColumn<QMargins>("asked");
        QTest::addColumn<QMargins>("expected");
        QTest::newRow("20 all round")
            << QMargins() << QMargins(20, 20, 20, 20) << QMargins(20, 20, 20, 20);
        QTest::newRow("negative is 0") << QMargins() << QMargins(-1, -1, -1, -1) << QMargins();
        QTest::newRow("mixed") << QMargins() << QMargins(5, -3, 0, 12) << QMargins(5, 0, 0, 12);
        QTest::newRow("replaces earlier margins, not added to them")
            << QMargins(10, 10, 10, 10) << QMargins(20, 20, 20, 20) << QMargins(20, 20, 20, 20);
        QTest::newRow("negative undoes earlier margins")
            << QMargins(10, 10, 10, 10) << QMargins(-1, -1, -1, -1) << QMargins();
    }

    void marginsAreMeasuredFromTheClientRectangle() {
        QFETCH(QMargins, earlier);
        QFETCH(QMargins, asked);
        QFETCH(QMargins, expected);
        TMemo memo;
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        const QRect client = memo.viewport()->geometry();  // no margins yet
        SetMemoMargins(memo, earlier.left(), earlier.top(), earlier.right(), earlier.bottom());
        SetMemoMargins(memo, asked.left(), asked.top(), asked.right(), asked.bottom());
        QCOMPARE(memo.viewport()->geometry(), client.marginsRemoved(expected));
    }

    // Margins set before ReformatMemo still frame the text it lays out, whether the memo wrapped
    // already or ReformatMemo switches wrapping on: the paragraph flows in lines as wide as the
    // area inside the margins, and is drawn only there.
    void marginsSurviveReformatting_data() {
        QTest::addColumn<bool>("wrapping");
        QTest::newRow("memo already wraps") << true;
        QTest::newRow("wrapping switched on") << false;
    }

    void marginsSurviveReformatting() {
        QFETCH(bool, wrapping);
        TMemo memo;
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo.setLineWrapMode(wrapping ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // The margins show the paper colour too, as on the Introduction page.
        const QColor paper(255, 255, 225);
        QPalette colours = memo.palette();
        colours.setColor(QPalette::Base, paper);
        colours.setColor(QPalette::Window, paper);
        memo.setPalette(colours);
        memo.setAutoFillBackground(true);
        memo.resize(300, 200);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        const QRect inside = memo.viewport()->geometry().marginsRemoved(QMargins(20, 20, 20, 20));
        QString text;
        for (int line = 0; line < 6; ++line) {
            text += QStringLiteral("one hard-broken line of a long paragraph\n");
        }
        memo.setPlainText(text);
        SetMemoMargins(memo, 20, 20, 20, 20);
        ReformatMemo(memo);
        QCOMPARE(memo.document()->blockCount(), 1);  // one paragraph now
        QCOMPARE(memo.viewport()->geometry(), inside);
        QCOMPARE(memo.document()->textWidth(), qreal(inside.width()));
        QVERIFY(memo.document()->firstBlock().layout()->lineCount() > 3);

        const QImage shown = memo.grab().toImage();
        QRect client = memo.contentsRect();  // inside the frame, left of the scroll bar
        client.setRight(memo.verticalScrollBar()->mapTo(&memo, QPoint(0, 0)).x() - 1);
        QRect ink;
        for (int y = client.top(); y <= client.bottom(); ++y) {
            for (int x = client.left(); x <= client.right(); ++x) {
                if (QColor(shown.pixel(x, y)) != paper) {
                    ink |= QRect(x, y, 1, 1);
                }
            }
        }
        QVERIFY(!ink.isEmpty());
        QVERIFY2(inside.contains(ink), qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                                                      .arg(ink.x())
                                                      .arg(ink.y())
                                                      .arg(ink.width())
                                                      .arg(ink.height())));
    }

    void helpTextHasItsShape() {
        const std::string text = HelpText();
        QVERIFY(!text.empty());
        QVERIFY(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
        const std::vector<std::string> lines = SplitLines(text);
        // The designed 78 lines, 23 of them empty; the 8 lines of calibration hints for Mexico.bmp
        // and Canada.bmp, 1 of them empty; the 20 lines of the section on routes and distortion,
        // 4 of them empty; the 21 lines of the section on size, 5 of them empty; the 5 lines on
        // where the settings live, 1 of them empty; and the 27 lines of the section on the map
        // view and the keyboard, 6 of them empty.
        QCOMPARE(lines.size(), std::size_t{86 + 20 + 21 + 5 + 27});
        int empty = 0;
        for (const std::string& line : lines) {
            QVERIFY2(line.size() <= 147, line.c_str());
            QVERIFY2(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos,
                     line.c_str());
            empty += line.empty() ? 1 : 0;
        }
        QCOMPARE(empty, 24 + 4 + 5 + 1 + 6);
        const char* const headings[] = {"Mercator Projection:",
                                        "Operation:",
                                        "The INI file:",
                                        "Location List:",
                                        "The Map View and the Keyboard:",
                                        "Routes, Distances and Distortion:",
                                        "Size on a Mercator Map:",
                                        "Lat/Long Formats:"};
        std::size_t previous = 0;
        for (const std::string heading : headings) {
            const auto at = std::find(lines.begin(), lines.end(), heading);
            QVERIFY2(at != lines.end(), heading.c_str());
            const auto index = static_cast<std::size_t>(at - lines.begin());
            QVERIFY2(index > previous, "headings out of order");
            QCOMPARE(lines.at(index + 1), std::string(heading.size(), '-'));
            QVERIFY2(lines.at(index - 1).empty() && lines.at(index + 2).empty(), heading.c_str());
            previous = index;
        }
    }

    void reformattedHelpTextPutsEachHeadingOnItsDashes() {
        const std::string text = ReformatMemoText(HelpText());
        for (const char* line : {"\r\nMercator Projection: --------------------\r\n",
                                 "\r\nThe INI file: -------------\r\n"}) {
            QVERIFY2(text.find(line) != std::string::npos, line);
        }
    }
};

QTEST_MAIN(KestrinUtilsTest)
#include "KestrinUtilsTest.moc"
