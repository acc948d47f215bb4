/*
 * Runs two Syncthing processes as a test fixture. start() creates an identity for each side in its
 * temporary home, then writes a config.xml that shares one folder between the two devices over
 * loopback. It then launches both and polls their REST interfaces until each reports the other
 * connected. Instance holds everything of one side: its home, process, ports, API key and network
 * manager. Every REST request goes through its call(), which waits on the event loop for the
 * reply. pause, resume, scan, inSync and state depend on start having run, since only start sets
 * the ports, key and device IDs.
 */
#include "syncthing_pair.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <optional>
#include <vector>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Used both as the folder's ID and label in config.xml and as the folder parameter of every folder
// REST query, so the config and the queries must agree on it.
const QString kFolderId = QStringLiteral("journal");

// Ports nobody listens on now, all held at once so that they differ.
QList<quint16> freePorts(int count)
{
    // The servers stay listening until the function returns, so the port the system picks for each
    // must differ from those already held. All of them are closed when the vector is destroyed at
    // return.
    std::vector<std::unique_ptr<QTcpServer>> servers;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        servers.push_back(std::make_unique<QTcpServer>());
        // If any listen fails, the empty list makes start() report that no free ports were found,
        // since it checks for exactly four.
        if (!servers.back()->listen(QHostAddress::LocalHost, 0))
            return {};
        ports << servers.back()->serverPort();
    }
    return ports;
}

// The key is 32 lowercase letters, because bounded(26) yields 0 to 25 added to 'a'. It is written
// into config.xml and sent as the X-API-Key header, so the two must match.
QString randomKey()
{
    QString key;
    for (int i = 0; i < 32; ++i)
        key += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return key;
}

QString xmlEscaped(const QString &text)
{
    // The folder path goes into an XML attribute, so characters such as & or " must become
    // entities.
    return text.toHtmlEscaped();
}

// The end of a log, for a failure message.
QString tailOf(const QString &path)
{
    // A missing or unreadable log gives a placeholder rather than an empty string, so the failure
    // message still says something.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QByteArray all = file.readAll();
    // right(3000) returns the whole content when the log is shorter than 3000 bytes.
    return QString::fromUtf8(all.right(3000));
}

} // namespace

// qWaitFor keeps processing events between polls, which the network replies need in order to
// finish. It returns done()'s result when it stops, so a false return means the bound passed
// first.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    return QTest::qWaitFor(done, timeoutMs);
}

// Members are destroyed in reverse order, so process goes before home. The destructor's stop()
// ends the process first, and its temporary home is removed only after that.
struct SyncthingPair::Instance
{
    QString name;
    QString folder;
    QTemporaryDir home;
    QProcess process;
    QString deviceId;
    // Each Instance gets its own key at construction, before writeConfig puts it into that side's
    // config.
    QString apiKey = randomKey();
    quint16 listenPort = 0;
    quint16 guiPort = 0;
    QNetworkAccessManager net;

    // The log sits inside the temporary home, so it disappears with the pair. startInstance sends
    // the process output there, and tailOf reads it back.
    QString log() const { return home.path() + QStringLiteral("/log.txt"); }

    // The answer of the REST interface, or nullopt when there was none.
    std::optional<QJsonDocument> call(const QByteArray &verb, const QString &pathAndQuery,
                                      const QByteArray &body = QByteArray())
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(guiPort).arg(pathAndQuery)));
        request.setRawHeader("X-API-Key", apiKey.toLatin1());
        // Half the patience bound, 30000 ms, so a stalled transfer aborts before the outer wait
        // below gives up.
        request.setTransferTimeout(kSyncPatienceMs / 2);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // The unique_ptr deletes the reply on every return path, including the timeout.
        std::unique_ptr<QNetworkReply> reply(net.sendCustomRequest(request, verb, body));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, kSyncPatienceMs))
            return std::nullopt;
        if (reply->error() != QNetworkReply::NoError)
            return std::nullopt;
        const QByteArray answer = reply->readAll();
        // A successful but empty answer yields a null document, not nullopt, so post() still
        // counts it as success. Invalid JSON also gives a null document.
        return answer.trimmed().isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(answer);
    }

    QJsonObject get(const QString &pathAndQuery)
    {
        const auto answer = call("GET", pathAndQuery);
        // Both a missing answer and a non-object answer become an empty object. Callers therefore
        // index into it freely and get undefined values instead of failing.
        return answer ? answer->object() : QJsonObject();
    }

    bool post(const QString &pathAndQuery) { return call("POST", pathAndQuery).has_value(); }

    // Sends SIGTERM and allows 10 s. If the process is still there, it kills it and waits up to
    // another 10 s, so a stop can take up to 20 s.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    ~Instance() { stop(); }
};

QString SyncthingPair::program()
{
    // findExecutable searches PATH and returns an empty string when syncthing is absent, which
    // start() reports as not installed.
    return QStandardPaths::findExecutable(QStringLiteral("syncthing"));
}

SyncthingPair::SyncthingPair(const QString &folderA, const QString &folderB)
{
    const QString folders[2] = {folderA, folderB};
    for (int i = 0; i < 2; ++i) {
        instances[i] = std::make_unique<Instance>();
        // Index 0 is A and 1 is B, matching the Side enum, so deviceId(side) and shortId(side)
        // index the same array.
        instances[i]->name = i == A ? QStringLiteral("A") : QStringLiteral("B");
        instances[i]->folder = folders[i];
        // Loopback needs no proxy, and a proxy from the environment would
        // not know these ports.
        instances[i]->net.setProxy(QNetworkProxy::NoProxy);
    }
}

SyncthingPair::~SyncthingPair()
{
    // Both at once: each one's end is slow.
    for (auto &instance : instances) {
        // Signalling both before waiting lets the two shutdowns overlap. stop() then only waits on
        // each, sending terminate again if one is still running.
        if (instance->process.state() != QProcess::NotRunning)
            instance->process.terminate();
    }
    for (auto &instance : instances)
        instance->stop();
}

QString SyncthingPair::deviceId(Side side) const
{
    return instances[side]->deviceId;
}

bool SyncthingPair::start(QString *error)
{
    // error is written without a null check, so callers must pass a valid pointer.
    const QString syncthing = program();
    if (syncthing.isEmpty()) {
        *error = QStringLiteral("syncthing is not installed");
        return false;
    }
    const QList<quint16> ports = freePorts(4);
    if (ports.size() != 4) {
        *error = QStringLiteral("no free loopback ports");
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        Instance &instance = *instances[i];
        // A listens on ports[0] with its GUI on ports[1], and B uses ports[2] and ports[3].
        instance.listenPort = ports[2 * i];
        instance.guiPort = ports[2 * i + 1];
        // Both identities are made before any config is written, because each config names the
        // other side's device ID.
        if (!makeIdentity(syncthing, instance, error))
            return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (!writeConfig(*instances[i], *instances[1 - i], error))
            return false;
    }
    for (auto &instance : instances) {
        if (!startInstance(*instance, error))
            return false;
    }
    const bool connected = waitUntil([this] {
        for (int i = 0; i < 2; ++i) {
            // A failed request yields an empty object, so the chained lookups end in undefined,
            // toBool() returns false and the wait goes on. Both directions must report connected
            // within the default 60 s.
            const QJsonObject all = instances[i]->get(QStringLiteral("/rest/system/connections"));
            if (!all[QStringLiteral("connections")][instances[1 - i]->deviceId][QStringLiteral("connected")].toBool())
                return false;
        }
        return true;
    });
    if (!connected) {
        *error = QStringLiteral("the instances never connected\n") + state();
        return false;
    }
    return true;
}

bool SyncthingPair::makeIdentity(const QString &syncthing, Instance &instance, QString *error)
{
    QProcess generate;
    // Merged channels put the tool's stdout and stderr into the single readAll used for the error
    // message.
    generate.setProcessChannelMode(QProcess::MergedChannels);
    generate.start(syncthing, {QStringLiteral("generate"), QStringLiteral("--home=") + instance.home.path(),
                               QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
    if (!generate.waitForFinished(kSyncPatienceMs) || generate.exitCode() != 0) {
        *error = QStringLiteral("syncthing generate failed: ") + QString::fromUtf8(generate.readAll());
        return false;
    }
    QProcess id;
    // This run prints the device ID on stdout and exits without serving, using the keys generate
    // just wrote into the home.
    id.start(syncthing, {QStringLiteral("serve"), QStringLiteral("--home=") + instance.home.path(),
                         QStringLiteral("--device-id")});
    if (!id.waitForFinished(kSyncPatienceMs) || id.exitCode() != 0) {
        *error = QStringLiteral("syncthing --device-id failed: ") + QString::fromUtf8(id.readAllStandardError());
        return false;
    }
    instance.deviceId = QString::fromLatin1(id.readAllStandardOutput()).trimmed();
    // Only an output of exactly 63 characters after trimming is accepted. An empty output or any
    // extra text fails here instead of producing a broken config.
    if (instance.deviceId.size() != 63) {
        *error = QStringLiteral("no device ID: ") + instance.deviceId;
        return false;
    }
    return true;
}

bool SyncthingPair::writeConfig(const Instance &self, const Instance &other, QString *error)
{
    // The marker Syncthing requires before it touches a folder.
    QDir(self.folder).mkpath(QStringLiteral(".stfolder"));
    // Every choice the test relies on is written out: an option left
    // out of the file takes the engine's default, which may reach the
    // network or turn conflict copies off.
    auto device = [](const Instance &instance) {
        // The address points at that instance's own listen port. The other side dials it directly,
        // so discovery is not needed.
        return QStringLiteral("  <device id=\"%1\" name=\"%2\" compression=\"metadata\" introducer=\"false\">\n"
                              "    <address>tcp://127.0.0.1:%3</address>\n"
                              "    <paused>false</paused>\n"
                              "    <autoAcceptFolders>false</autoAcceptFolders>\n"
                              "  </device>\n")
            .arg(instance.deviceId, instance.name)
            .arg(instance.listenPort);
    };
    // Both the folder and the device entries are built with arg(). The literal % in unit="%" is
    // followed by a quote, not a digit, so arg() leaves it alone.
    QString config = QStringLiteral("<configuration version=\"36\">\n");
    // The fs watcher with a 1 s delay picks up changes, while the periodic rescan is put off to an
    // hour, so tests that want a scan at once call scan().
    config += QStringLiteral(
                  "  <folder id=\"%1\" label=\"%1\" path=\"%2\" type=\"sendreceive\" rescanIntervalS=\"3600\" "
                  "fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\" ignorePerms=\"false\" autoNormalize=\"true\">\n"
                  "    <filesystemType>basic</filesystemType>\n"
                  "    <device id=\"%3\"></device>\n"
                  "    <device id=\"%4\"></device>\n"
                  "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
                  "    <maxConflicts>10</maxConflicts>\n"
                  "    <markerName>.stfolder</markerName>\n"
                  "    <paused>false</paused>\n"
                  "  </folder>\n")
                  .arg(kFolderId, xmlEscaped(QDir::cleanPath(self.folder)), self.deviceId, other.deviceId);
    // Both devices are listed, the local one and its peer. The folder entry above names the same
    // two IDs.
    config += device(self) + device(other);
    // The GUI address and key here are what call() uses: plain HTTP on guiPort with this apiKey.
    config += QStringLiteral("  <gui enabled=\"true\" tls=\"false\" debugging=\"false\">\n"
                             "    <address>127.0.0.1:%1</address>\n"
                             "    <apikey>%2</apikey>\n"
                             "  </gui>\n")
                  .arg(self.guiPort)
                  .arg(self.apiKey);
    config += QStringLiteral("  <options>\n"
                             "    <listenAddress>tcp://127.0.0.1:%1</listenAddress>\n"
                             "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
                             "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
                             "    <relaysEnabled>false</relaysEnabled>\n"
                             "    <natEnabled>false</natEnabled>\n"
                             "    <startBrowser>false</startBrowser>\n"
                             "    <urAccepted>-1</urAccepted>\n"
                             "    <crashReportingEnabled>false</crashReportingEnabled>\n"
                             "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
                             "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
                             "    <restartOnWakeup>false</restartOnWakeup>\n"
                             "    <setLowPriority>false</setLowPriority>\n"
                             "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
                             "  </options>\n"
                             "</configuration>\n")
                  .arg(self.listenPort);
    // Truncate replaces whatever generate wrote, so the engine starts from this config only.
    QFile file(self.home.path() + QStringLiteral("/config.xml"));
    // write() returns -1 on failure. The QFile destructor flushes and closes the file when the
    // function returns.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return true;
}

bool SyncthingPair::startInstance(Instance &instance, QString *error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STNORESTART"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
    // One process, without the monitor that would restart it: the one
    // that dies with the test program.
    environment.insert(QStringLiteral("STMONITORED"), QStringLiteral("1"));
    // HOME points into the temporary home, so anything the process derives from HOME lands there.
    environment.insert(QStringLiteral("HOME"), instance.home.path());
    // The engine dials through a proxy the environment names.
    for (const char *proxy : {"all_proxy", "ALL_PROXY", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"})
        environment.remove(QString::fromLatin1(proxy));
    instance.process.setProcessEnvironment(environment);
    // Together with the output file below, both stdout and stderr go into log.txt, which tailOf
    // later reads.
    instance.process.setProcessChannelMode(QProcess::MergedChannels);
    instance.process.setStandardOutputFile(instance.log());
    // Dies with the test program, even when that one crashes or is killed.
    instance.process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    instance.process.start(program(), {QStringLiteral("serve"), QStringLiteral("--home=") + instance.home.path(),
                                       QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                                       QStringLiteral("--no-upgrade"), QStringLiteral("--no-default-folder"),
                                       QStringLiteral("--logflags=0")});
    // waitForStarted only confirms that exec succeeded. Whether the engine serves is checked by
    // the ping loop that follows.
    if (!instance.process.waitForStarted(kSyncPatienceMs)) {
        *error = QStringLiteral("syncthing did not start: ") + instance.process.errorString();
        return false;
    }
    const bool answers = waitUntil([&] {
        // The loop also stops when the process has exited, so a crash at startup ends the wait
        // early. The state is then checked again below to tell the two cases apart.
        return instance.process.state() != QProcess::Running
               || instance.get(QStringLiteral("/rest/system/ping"))[QStringLiteral("ping")].toString() == u"pong";
    });
    if (!answers || instance.process.state() != QProcess::Running) {
        *error = QStringLiteral("syncthing %1 never answered:\n").arg(instance.name) + tailOf(instance.log());
        return false;
    }
    return true;
}

bool SyncthingPair::pause()
{
    return setPaused(true);
}

bool SyncthingPair::resume()
{
    return setPaused(false);
}

bool SyncthingPair::setPaused(bool paused)
{
    // The folder, not the device: the connection stays, so that the sides
    // meet again at once when it resumes, without a redial's back-off.
    const QByteArray body = paused ? QByteArrayLiteral("{\"paused\":true}") : QByteArrayLiteral("{\"paused\":false}");
    for (auto &instance : instances) {
        // Both sides are patched before any waiting, so both folders change at about the same
        // time.
        if (!instance->call("PATCH", QStringLiteral("/rest/config/folders/") + kFolderId, body))
            return false;
    }
    return waitUntil([&] {
        for (auto &instance : instances) {
            const QJsonObject status = instance->get(QStringLiteral("/rest/db/status?folder=") + kFolderId);
            // A paused folder has no state.
            if (status.isEmpty() || status[QStringLiteral("state")].toString().isEmpty() != paused)
                return false;
        }
        return true;
    });
}

bool SyncthingPair::scan(Side side)
{
    // Returns true once the HTTP answer arrives without error, waiting up to kSyncPatienceMs.
    return instances[side]->post(QStringLiteral("/rest/db/scan?folder=") + kFolderId);
}

// Checks once without waiting, so callers poll it, for example through waitUntil(inSync).
bool SyncthingPair::inSync()
{
    for (int i = 0; i < 2; ++i) {
        const QJsonObject status = instances[i]->get(QStringLiteral("/rest/db/status?folder=") + kFolderId);
        // toInt(-1) makes a missing field count as not zero. The same holds if the status request
        // failed, since the state is then empty, not "idle".
        if (status[QStringLiteral("state")].toString() != u"idle" || status[QStringLiteral("needTotalItems")].toInt(-1) != 0)
            return false;
        const QJsonObject completion = instances[i]->get(QStringLiteral("/rest/db/completion?folder=%1&device=%2")
                                                             .arg(kFolderId, instances[1 - i]->deviceId));
        // Each side is asked about its peer. Completion 99.5, or any needItems above 0, means the
        // peer still lacks something.
        if (completion[QStringLiteral("completion")].toDouble() < 100 || completion[QStringLiteral("needItems")].toInt(-1) != 0)
            return false;
    }
    return true;
}

QString SyncthingPair::state()
{
    QString text;
    for (auto &instance : instances) {
        // Each get may take until its transfer timeout if an instance no longer answers, so a
        // failure report can be slow.
        const QJsonObject status = instance->get(QStringLiteral("/rest/db/status?folder=") + kFolderId);
        const QJsonObject connections = instance->get(QStringLiteral("/rest/system/connections"));
        text += QStringLiteral("%1: %2 %3\nconnections: %4\nfiles: %5\n")
                    .arg(instance->name, instance->process.state() == QProcess::Running ? u"running" : u"stopped",
                         QString::fromUtf8(QJsonDocument(status).toJson(QJsonDocument::Compact)),
                         QString::fromUtf8(QJsonDocument(connections[QStringLiteral("connections")].toObject()).toJson(QJsonDocument::Compact)),
                         QDir(instance->folder + QStringLiteral("/Data")).entryList(QDir::Files | QDir::Hidden).join(u' '));
        // Only the last 1500 characters of the 3000-byte tail are kept, to keep the message short
        // with two instances.
        text += tailOf(instance->log()).right(1500) + u'\n';
    }
    return text;
}
