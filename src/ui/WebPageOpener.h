#pragma once
// Opens a web page with the desktop's opener (xdg-open) and judges by its exit status whether a
// browser could be started: the desktop services API reports success as soon as the opener
// starts, which says nothing. The opener runs on its own while the window stays responsive; only
// when it could not be started or reports failure does the user learn the address to open by
// hand. An opener still running when this object goes (one that waits for the browser) outlives
// it rather than take the browser down with it.

#include <QObject>
#include <QString>

class WebPageOpener : public QObject {
    Q_OBJECT

  public:
    explicit WebPageOpener(QObject* parent);
    ~WebPageOpener() override;

    // The program run with the address; tests put their own in its place.
    QString Program = QStringLiteral("xdg-open");

    // Starts Program with `address`; its failure shows the message box naming the address.
    void Open(const QString& address);
};
