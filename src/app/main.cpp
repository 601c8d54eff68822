#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;  // replaced by the main window
    window.setWindowTitle("Quillmap");
    window.resize(1056, 710);
    window.show();
    return app.exec();
}
