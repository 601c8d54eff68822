#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/Messages.h"
#include "ui/CoreText.h"

namespace {

void ShowModalBox(QMessageBox::Icon icon, const std::string& text) {
    // Parented to the active window so that the box is centred over it and blocks it; with no
    // active window (during start-up) it stands on its own.
    QMessageBox box(icon, QString::fromLatin1(ApplicationTitle), FromCore(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace

void InstallMessageBoxHandler() {
    SetMessageHandler([](const std::string& text) { ShowModalBox(QMessageBox::NoIcon, text); });
}

void ShowErrorBox(const std::string& text) {
    ShowModalBox(QMessageBox::Critical, text);
}

bool AskYesNoBox(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(ApplicationTitle),
                    FromCore(question), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
