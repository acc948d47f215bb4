#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// How a second start on the same journal asks the running window to come to
// the front. The request is one fixed line; anything else arriving is
// dropped unread, and nothing that arrives is ever used as data.
class RaiseChannel : public QObject
{
    Q_OBJECT

public:
    // dataFolder names the journal; one channel per journal and user.
    explicit RaiseChannel(const QString &dataFolder, QObject *parent = nullptr);
    ~RaiseChannel() override;

    // Starts listening; false when the platform gives no channel (the
    // program then runs without it).
    bool listen();

    // Asks the copy holding the journal to come to the front; false when it
    // could not be reached within a short wait.
    static bool requestRaise(const QString &dataFolder);

    // The channel's address: a local socket in the user's private runtime
    // folder where there is one, a name only this user can use elsewhere.
    static QString address(const QString &dataFolder);

signals:
    void raiseRequested();

private:
    void accept();
    void readRequest(QLocalSocket *socket);

    QString name;
    QLocalServer *server = nullptr;
};
