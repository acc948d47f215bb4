#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// Locales of the C library built for the tests with localedef, so that a test
// runs the C library's real Russian, German or Pashto number forms whatever
// locales the machine has installed.
namespace localetest {

class GeneratedLocales
{
public:
    // names as in LANG, "ru_RU.UTF-8". Builds them into a temporary folder and
    // points LOCPATH there, which setlocale() reads at every call.
    explicit GeneratedLocales(const QStringList &names);
    ~GeneratedLocales();
    GeneratedLocales(const GeneratedLocales &) = delete;
    GeneratedLocales &operator=(const GeneratedLocales &) = delete;

    // Why the locales could not be built: localedef is not installed, the
    // only reason to skip a test for; or any other fault, which fails it.
    // Empty when all were built.
    QString localedefMissing() const { return missing; }
    QString failure() const { return failed; }

private:
    QTemporaryDir dir;
    QString missing;
    QString failed;
    std::optional<QByteArray> oldLocPath;
};

// The locales an environment asks for (LC_ALL, LC_NUMERIC, LC_TIME, LANG),
// the C and POSIX locales left out.
QStringList requestedLocales();

} // namespace localetest
