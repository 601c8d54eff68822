/*
 * Runs one child process per address and turns its end into silence or a message box: Open starts
 * it and connects two signals, and the destructor releases those still running.
 */
#include "ui/WebPageOpener.h"

#include <QProcess>
#include <string>

#include "platform/Messages.h"

namespace {
const QString ProcessName = QStringLiteral("UrlOpener");
}

WebPageOpener::WebPageOpener(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("WebPageOpener"));
}

WebPageOpener::~WebPageOpener() {
    // This runs before QObject deletes the children, which would kill their programs; without a
    // parent, each process lives until its finished signal deletes it.
    for (QProcess* opener : findChildren<QProcess*>(ProcessName)) {
        opener->disconnect(this);
        opener->setParent(nullptr);
        connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    }
}

void WebPageOpener::Open(const QString& address) {
    auto* opener = new QProcess(this);
    opener->setObjectName(ProcessName);
    auto fail = [address] {
        ShowMessage("No web browser could be started to show the page. Its address is " +
                    address.toStdString());
    };
    connect(opener, &QProcess::finished, this,
            [opener, fail](int exitCode, QProcess::ExitStatus status) {
                opener->deleteLater();
                if (status != QProcess::NormalExit || exitCode != 0) {
                    fail();
                }
            });
    connect(opener, &QProcess::errorOccurred, this, [opener, fail](QProcess::ProcessError error) {
        // A crash also emits finished, which reports it; acting only on FailedToStart, after which
        // finished never comes, avoids a second message.
        if (error == QProcess::FailedToStart) {
            opener->deleteLater();
            fail();
        }
    });
    opener->start(Program, {address});
}
