/*
 * Wraps a Hunspell instance for one dictionary. open() checks that both files can be read before
 * building it. The constructor learns the dictionary's encoding and whether it takes е for ё.
 * knows() and suggest() convert words into that encoding and back. Words pass as UTF-8 unless the
 * dictionary names another encoding; the encoder and decoder are reset before each use, so no
 * state carries from one word to the next.
 */
#include "dictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

namespace spelling {

namespace {

std::string pathForHunspell(const QString &path)
{
#ifdef Q_OS_WIN
    // Hunspell opens a path with this prefix as UTF-8, any other in the ANSI
    // code page.
    return ("\\\\?\\" + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toUtf8()).toStdString();
#else
    // Elsewhere the path goes in the file system's own encoding, as Qt would pass it.
    return QFile::encodeName(path).toStdString();
#endif
}

bool readable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

std::unique_ptr<Dictionary> Dictionary::open(const DictionaryFiles &files)
{
    // Hunspell reports an unreadable file on stderr and goes on empty.
    if (!readable(files.affixPath) || !readable(files.wordsPath))
        return nullptr;
    auto hunspell = std::make_unique<Hunspell>(pathForHunspell(files.affixPath).c_str(),
                                               pathForHunspell(files.wordsPath).c_str());
    return std::unique_ptr<Dictionary>(new Dictionary(files, std::move(hunspell)));
}

Dictionary::Dictionary(const DictionaryFiles &files, std::unique_ptr<Hunspell> engine)
    : dictionaryName(files.name), hunspell(std::move(engine))
{
    const QByteArray encoding = QByteArray::fromStdString(hunspell->get_dict_encoding()).trimmed();
    // An empty encoding name is taken as UTF-8, and so is "utf-8" written in any case.
    utf8 = encoding.isEmpty() || encoding.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (!utf8) {
        encoder = QStringEncoder(encoding.constData());
        decoder = QStringDecoder(encoding.constData());
        // An encoding Qt does not know: Hunspell's default, ISO 8859-1.
        if (!encoder.isValid() || !decoder.isValid()) {
            encoder = QStringEncoder(QStringConverter::Latin1);
            decoder = QStringDecoder(QStringConverter::Latin1);
        }
    }
    // Probes two words that are usually written with ё: if the dictionary knows both spelt with е,
    // it takes е in place of ё.
    yeForYo = knows(QStringLiteral("еще")) && knows(QStringLiteral("елка"));
}

Dictionary::~Dictionary() = default;

bool Dictionary::encode(QStringView word, std::string &out) const
{
    if (utf8) {
        out = word.toUtf8().toStdString();
        return true;
    }
    encoder.resetState();
    const QByteArray bytes = encoder.encode(word);
    // A character the encoding lacks makes the word unknown to knows() and gives suggest() nothing
    // to offer.
    if (encoder.hasError())
        return false;
    out = bytes.toStdString();
    return true;
}

bool Dictionary::knows(QStringView word) const
{
    std::string bytes;
    return encode(word, bytes) && hunspell->spell(bytes);
}

QStringList Dictionary::suggest(QStringView word) const
{
    std::string bytes;
    if (!encode(word, bytes))
        return {};
    QStringList out;
    for (const std::string &s : hunspell->suggest(bytes)) {
        if (utf8) {
            out.append(QString::fromStdString(s));
        } else {
            decoder.resetState();
            out.append(decoder.decode(QByteArrayView(s.data(), qsizetype(s.size()))));
        }
    }
    return out;
}


} // namespace spelling
