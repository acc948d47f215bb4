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
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "Morvanta — a journal of dreams."));
    // Qt's own one-dash options (-platform, -reverse) stay whole words, so
    // that no letter of them reads as -h or -v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
        kData,
        QCoreApplication::translate("CommandLine", "Open the journal in the folder FOLDER (which holds the Data folder "
                                                   "and the list Perception.txt); a missing folder is made."),
        QCoreApplication::translate("CommandLine", "FOLDER")));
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
        failWith(QCoreApplication::translate("CommandLine",
                                             "Unexpected argument “%1”; the journal's folder is given as --data FOLDER.")
                     .arg(parser.positionalArguments().constFirst()));

    Options options;
    if (parser.isSet(kData)) {
        options.dataFolder = parser.value(kData);
        if (options.dataFolder.isEmpty())
            failWith(QCoreApplication::translate("CommandLine", "--data needs a folder."));
    }
    return options;
}

} // namespace commandline
