#pragma once

#include <QSettings>

// What the program remembers for the user lives in the user's configuration
// folder, never in the journal's, which may be synced between machines.
inline QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvanta"),
                     QStringLiteral("Morvanta"));
}
