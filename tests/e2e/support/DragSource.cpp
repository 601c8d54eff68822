// A small drag source for the end-to-end tests: a window that, pressed with the left button,
// drags the file named on its command line as a file URL, the way a file manager does.
// Usage: e2e_drag_source FILE

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource : public QWidget {
  public:
    explicit DragSource(QString file) : file_(std::move(file)) {
        setWindowTitle(QStringLiteral("Drag source"));
        resize(120, 120);
        setStyleSheet(QStringLiteral("background: #00C000"));
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(file_)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }

  private:
    QString file_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (QApplication::arguments().size() != 2) {
        return 2;
    }
    DragSource source(QApplication::arguments().at(1));
    source.move(0, 0);
    source.show();
    return QApplication::exec();
}
