#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace commandline {

namespace {

const QString kData = QStringLiteral("data");

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Morvanta — дневник сновидений."));
    // Qt's own one-dash options (-platform, -reverse) stay whole words, so
    // that no letter of them reads as -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        kData,
        QStringLiteral("Открыть журнал в папке ПАПКА (в ней папка Data и список Perception.txt); "
                       "папка создаётся, если её нет."),
        QStringLiteral("ПАПКА")));
}

[[noreturn]] void failWith(const QString &message)
{
    std::fputs(qPrintable(QCoreApplication::applicationName() + QLatin1String(": ") + message + u'\n'), stderr);
    std::exit(EXIT_FAILURE);
}

} // namespace

bool answersWithoutWindow(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    describe(parser);
    // Options of Qt's window system (-platform) are unknown here; only the
    // two answers matter, and the full check comes once the window system
    // has taken its options.
    parser.parse(arguments);
    return parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version"));
}

Options parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    describe(parser);
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        failWith(QStringLiteral("Лишний аргумент «%1»; папка журнала задаётся так: --data ПАПКА.")
                     .arg(parser.positionalArguments().constFirst()));

    Options options;
    if (parser.isSet(kData)) {
        options.dataFolder = parser.value(kData);
        if (options.dataFolder.isEmpty())
            failWith(QStringLiteral("После --data нужна папка."));
    }
    return options;
}

} // namespace commandline
