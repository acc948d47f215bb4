// Which words are marked and what replaces them, which dictionaries a user
// gets, and the personal dictionary on disk.

#include "dictionaryfinder.h"
#include "personaldictionary.h"
#include "spellchecker.h"
#include "wordscanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace spelling;

namespace {

// The system folder for installed hunspell dictionaries. initTestCase and the personal-dictionary
// tests load from it, and firstFolderWins checks that the standard folders include it.
const QString kSystemFolder = QStringLiteral("/usr/share/hunspell");

// Makes the choice a Russian user in Russia gets from the system folder. initTestCase requires
// this to be ru_RU for Cyrillic text and en_US for Latin.
DictionaryChoice systemDictionaries()
{
    return chooseDictionaries(findDictionaries({kSystemFolder}), QLocale(QLocale::Russian, QLocale::Russia));
}

// Turns the spans that misspelt() returns into the words they cover, in the spans' order. For
// example, a span at start 2 with length 7 in "a strnage dog" gives "strnage".
QStringList marked(SpellChecker &checker, const QString &text)
{
    QStringList words;
    for (const WordSpan &span : checker.misspelt(text))
        words.append(text.mid(span.start, span.length));
    return words;
}

// Creates the file, or truncates it, at zero length. Only the file names matter to
// findDictionaries in these tests. A failed open fails the calling test.
void writeEmpty(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void markedWords_data();
    void markedWords();
    void suggestions_data();
    void suggestions();
    void chosenDictionaries_data();
    void chosenDictionaries();
    void firstFolderWins();
    void noDictionaryMarksNothing();
    void personalDictionaryLastsAndIsPrivate();
    void ignoredWordLastsThisRunOnly();
    void unwritablePersonalDictionaryChangesNothing();

private:
    // Shared by markedWords and suggestions and loaded once in initTestCase. Its personal file
    // does not exist in the fresh home, so it starts with no personal words.
    std::unique_ptr<SpellChecker> checker;
    QTemporaryDir home;
};

void TestSpelling::initTestCase()
{
    const DictionaryChoice choice = systemDictionaries();
    // A failure here stops the whole run. Every row below depends on exactly these two
    // dictionaries.
    QVERIFY2(choice.cyrillic && choice.latin, "needs hunspell-ru and hunspell-en-us, which the test command installs");
    QCOMPARE(choice.cyrillic->name, QStringLiteral("ru_RU"));
    QCOMPARE(choice.latin->name, QStringLiteral("en_US"));
    checker = SpellChecker::load(choice, home.filePath(QStringLiteral("none.txt")));
}

void TestSpelling::markedWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("wrong");

    // Converts the UTF-8 source literal so that Cyrillic rows compare as real text.
    const auto row = [](const char *name, const char *text, QStringList wrong) {
        QTest::newRow(name) << QString::fromUtf8(text) << wrong;
    };
    row("Russian, right", "Мне снилось, что я летаю над морем.", {});
    row("Russian, wrong", "Я видел карабль и маяк", {QStringLiteral("карабль")});
    row("English, right", "I dreamed of a lighthouse", {});
    row("English, wrong", "a strnage dog", {QStringLiteral("strnage")});
    // The expected words follow their order in the text, not the order of the scripts or
    // dictionaries.
    row("both in one line", "сон про recieve и карабль", {QStringLiteral("recieve"), QStringLiteral("карабль")});
    row("ё written", "ещё ёлка зелёный", {});
    row("ё left out", "еще елка зеленый", {});
    row("capitalised at a sentence's start", "Сон. Маяк. Dream.", {});
    // The name is known only capitalised, so the lower-case form is marked. The suggestions test
    // expects the capitalised form to be offered.
    row("a name in small letters", "город москва", {QStringLiteral("москва")});
    row("all capitals are skipped", "МГУ NASA КРБЛ", {});
    row("single letters are skipped", "т. е. и т. д.", {});
    row("hyphenated, right", "кто-то какой-нибудь", {});
    // The whole hyphenated word is reported as one span, not only its wrong part.
    row("hyphenated, wrong part", "кто-тто", {QStringLiteral("кто-тто")});
    row("hyphen between scripts", "iPhone-чехол", {});
    row("apostrophe", "don't o'clock don’t", {});
    row("quotes are not apostrophes", "'dream' «сон»", {});
    row("numbers and words with digits", "2024 5го 3D 12:30 1,5", {});
    row("web addresses", "http://example.com/карабль www.strnage.org https://x.y/a?b=c", {});
    row("mail addresses", "strnage@exmple.com карабль@почта.рф", {});
    row("keyboard layout slip", "coн", {QString::fromUtf8("coн")});
    // A combining stress accent inside a word must not split it or make it wrong.
    row("stress mark", "за\u0301мок", {});
    row("punctuation around words", "(сон), «маяк»; dream!", {});
    row("other scripts are left alone", "ὄνειρος 夢", {});
    row("empty", "", {});
}

void TestSpelling::markedWords()
{
    QFETCH(QString, text);
    QFETCH(QStringList, wrong);
    // QCOMPARE on lists also checks the order and the count of the marked words.
    QCOMPARE(marked(*checker, text), wrong);
}

void TestSpelling::suggestions_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Russian") << QStringLiteral("карабля") << QStringLiteral("корабля");
    QTest::newRow("English") << QStringLiteral("recieve") << QStringLiteral("receive");
    QTest::newRow("a name") << QStringLiteral("москва") << QStringLiteral("Москва");
    QTest::newRow("keyboard layout slip") << QString::fromUtf8("coн") << QStringLiteral("сон");
}

void TestSpelling::suggestions()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    const QStringList offered = checker->suggestions(word);
    // On failure, the message lists every offered word.
    QVERIFY2(offered.contains(expected), qPrintable(offered.join(u' ')));
    // Each row's offers are capped at seven.
    QVERIFY(offered.size() <= 7);
    // A word with a dropped letter must get at least one offer, within the same cap. This is
    // rechecked on every row.
    QVERIFY(!checker->suggestions(QStringLiteral("приснилсь")).isEmpty());
    QVERIFY(checker->suggestions(QStringLiteral("приснилсь")).size() <= 7);
}

void TestSpelling::chosenDictionaries_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cyrillic");
    QTest::addColumn<QString>("latin");

    const QStringList common{QStringLiteral("en_US"), QStringLiteral("ru_RU")};
    QTest::newRow("Russian user") << common << "ru_RU" << "ru_RU" << "en_US";
    // A C locale names no language, so Latin text falls back to en_US.
    QTest::newRow("C locale") << common << "C" << "ru_RU" << "en_US";
    QTest::newRow("German user with German") << (common + QStringList{"de_DE"}) << "de_DE" << "ru_RU" << "de_DE";
    QTest::newRow("German user without German") << common << "de_DE" << "ru_RU" << "en_US";
    // A Swiss German user gets the German of Germany when that is the only German installed.
    QTest::newRow("Swiss German user, German of Germany") << (common + QStringList{"de_DE"}) << "de_CH" << "ru_RU"
                                                         << "de_DE";
    QTest::newRow("Ukrainian user with Ukrainian") << (common + QStringList{"uk_UA"}) << "uk_UA" << "uk_UA"
                                                  << "en_US";
    QTest::newRow("British user") << (common + QStringList{"en_GB"}) << "en_GB" << "ru_RU" << "en_GB";
    // With no en_US installed, en_GB serves Latin text even for a Russian user.
    QTest::newRow("only British English") << QStringList{"en_GB", "ru_RU"} << "ru_RU" << "ru_RU" << "en_GB";
    // An empty string stands for a script left without a dictionary.
    QTest::newRow("no Russian") << QStringList{"en_US"} << "ru_RU" << "" << "en_US";
    QTest::newRow("nothing") << QStringList{} << "ru_RU" << "" << "";
}

void TestSpelling::chosenDictionaries()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, locale);
    QFETCH(QString, cyrillic);
    QFETCH(QString, latin);

    // A fresh folder for each row, so dictionaries from one row never leak into the next.
    QTemporaryDir folder;
    for (const QString &name : installed) {
        writeEmpty(folder.filePath(name + QLatin1String(".aff")));
        writeEmpty(folder.filePath(name + QLatin1String(".dic")));
    }
    // An affix file without its words is no dictionary.
    writeEmpty(folder.filePath(QStringLiteral("fr_FR.aff")));
    const DictionaryChoice choice = chooseDictionaries(findDictionaries({folder.path()}), QLocale(locale));
    // A missing dictionary is compared as an empty name, matching the data rows.
    QCOMPARE(choice.cyrillic ? choice.cyrillic->name : QString(), cyrillic);
    QCOMPARE(choice.latin ? choice.latin->name : QString(), latin);
}

void TestSpelling::firstFolderWins()
{
    QTemporaryDir beside;
    QTemporaryDir system;
    for (const QString &dir : {beside.path(), system.path()}) {
        writeEmpty(dir + QLatin1String("/ru_RU.aff"));
        writeEmpty(dir + QLatin1String("/ru_RU.dic"));
    }
    // The same dictionary in two folders gives one entry. A folder that does not exist is passed
    // over.
    const QList<DictionaryFiles> found = findDictionaries({beside.path(), system.path(), QStringLiteral("/nowhere")});
    QCOMPARE(found.size(), 1);
    // The entry's words file comes from the first folder listed.
    QCOMPARE(found.first().wordsPath, beside.filePath(QStringLiteral("ru_RU.dic")));
    // Dictionaries beside the program, under base/dictionaries, come before any others.
    QVERIFY(standardFolders(QStringLiteral("/opt/m")).startsWith(QStringLiteral("/opt/m/dictionaries")));
    QVERIFY(standardFolders(QStringLiteral("/opt/m")).contains(kSystemFolder));
}

void TestSpelling::noDictionaryMarksNothing()
{
    QTemporaryDir empty;
    const DictionaryChoice choice = chooseDictionaries(findDictionaries({empty.path()}), QLocale::system());
    QVERIFY(choice.isEmpty());
    // Loading with an empty choice still gives a checker, which must stay usable.
    auto none = SpellChecker::load(choice, empty.filePath(QStringLiteral("dictionary.txt")));
    QVERIFY(!none->hasDictionary());
    QCOMPARE(marked(*none, QStringLiteral("карабль strnage")), QStringList());
    QCOMPARE(none->suggestions(QStringLiteral("карабль")), QStringList());
}

void TestSpelling::personalDictionaryLastsAndIsPrivate()
{
    QTemporaryDir data;
    // The folder is made when the first word is added.
    const QString path = data.filePath(QStringLiteral("Morvanta/dictionary.txt"));
    const QString text = QStringLiteral("Снился Морфейчик и онейронавт в snorlaxy.");
    const QStringList words{QStringLiteral("Морфейчик"), QStringLiteral("онейронавт"), QStringLiteral("snorlaxy")};
    {
        // The block destroys the checker before the file is read. The check therefore holds
        // whether words are written at each add or when the checker goes away.
        auto first = SpellChecker::load(systemDictionaries(), path);
        QCOMPARE(marked(*first, text), words);
        first->addToPersonal(QStringLiteral("онейронавт"));
        first->addToPersonal(QStringLiteral("snorlaxy"));
        QCOMPARE(marked(*first, text), QStringList{words[0]});
        // A word added at a sentence's start in small letters.
        QCOMPARE(marked(*first, QStringLiteral("Онейронавт.")), QStringList());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One word per line, each ending in a newline, in the order added. The unadded word is absent.
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("онейронавт\nsnorlaxy\n"));
    // The mask 0x7077 keeps the owner, group and other bits and drops Qt's current-user bits. The
    // result must be owner read and write only.
    QCOMPARE(file.permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // The created folder must be accessible to its owner alone, like the file.
    QCOMPARE(QFile(data.filePath(QStringLiteral("Morvanta"))).permissions() & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The next run, and another copy of the program, which adds its own.
    auto next = SpellChecker::load(systemDictionaries(), path);
    // Both checkers are loaded before either adds, like two copies of the program running at once.
    auto other = SpellChecker::load(systemDictionaries(), path);
    // The words saved by the first run are known to a new checker.
    QCOMPARE(marked(*next, text), QStringList{words[0]});
    other->addToPersonal(QStringLiteral("Морфейчик"));
    // Re-adding a word already on disk must not duplicate it. This add must also keep the other
    // checker's word, which it never loaded.
    next->addToPersonal(QStringLiteral("онейронавт"));
    // Reopening reads the file as it is now, after both adds.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("онейронавт\nsnorlaxy\nМорфейчик\n"));
}

void TestSpelling::ignoredWordLastsThisRunOnly()
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("dictionary.txt"));
    auto run = SpellChecker::load(systemDictionaries(), path);
    run->ignore(QStringLiteral("карабль"));
    QCOMPARE(marked(*run, QStringLiteral("карабль")), QStringList());
    // Ignoring a word never creates the personal file.
    QVERIFY(!QFile::exists(path));
    auto next = SpellChecker::load(systemDictionaries(), path);
    // A new checker on the same path marks the word again. The ignore lived only in the first
    // checker.
    QCOMPARE(marked(*next, QStringLiteral("карабль")), QStringList{QStringLiteral("карабль")});
}

void TestSpelling::unwritablePersonalDictionaryChangesNothing()
{
    QTemporaryDir data;
    // A folder where the file should be: no file can take its name.
    const QString path = data.filePath(QStringLiteral("dictionary.txt"));
    // With a folder occupying the path, no file can be written there.
    QVERIFY(QDir().mkdir(path));
    auto run = SpellChecker::load(systemDictionaries(), path);
    // The add must throw something derived from std::exception rather than fail silently.
    QVERIFY_THROWS_EXCEPTION(std::exception, run->addToPersonal(QStringLiteral("карабль")));
    // A failed add leaves the word still marked.
    QCOMPARE(marked(*run, QStringLiteral("карабль")), QStringList{QStringLiteral("карабль")});
}

// The test runs without a GUI application object, since spelling needs no widgets.
QTEST_GUILESS_MAIN(TestSpelling)
#include "spelling_checker.moc"
