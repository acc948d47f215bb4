// Linked into every test program that shows the program's texts: as the
// program does at start-up, the texts follow the user's language (the
// environment's LANGUAGE, LC_ALL, LC_MESSAGES, LANG), from the moment the
// test's application object exists.
#include "language.h"

#include <QCoreApplication>

namespace {

void speakUserLanguage()
{
    language::installForSystem();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(speakUserLanguage)
