// The child of the crash loop: saves the texts and titles of the given
// records over and over, alternating two versions, until it is killed.
//
//   durability_writer <data folder/> <text A file> <text B file> <record>...
//
// After the first full round it writes one byte to standard output, so the
// parent kills it only once every file has been replaced at least once.

#include "recordtext.h"
#include "settingsfile.h"

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s folder/ textA textB record...\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    QString texts[2];
    for (int i = 0; i < 2; ++i) {
        QFile file(QFile::decodeName(argv[2 + i]));
        if (!file.open(QIODevice::ReadOnly))
            return 3;
        texts[i] = QString::fromUtf8(file.readAll());
    }
    const QString titles[2] = {QStringLiteral("Title A"),
                               QStringLiteral("A longer title, version B, with Кириллица")};
    QStringList records;
    for (int i = 4; i < argc; ++i)
        records << QFile::decodeName(argv[i]);

    for (unsigned round = 0;; ++round) {
        const unsigned version = round % 2;
        for (const QString &record : records) {
            store::writeText(folder + record + QLatin1String(".txt"), texts[version]);
            settingsfile::writeField(folder + record + QLatin1String(".ini"), QStringLiteral("Title"),
                                titles[version]);
        }
        if (round == 0 && ::write(STDOUT_FILENO, "r", 1) != 1)
            return 4;
    }
}
