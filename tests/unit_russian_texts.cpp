// For the GoogleTest programs whose checks read the program's Russian texts
// (the labels of an export): an application object for the whole run, with
// the Russian translation installed as the program installs it.
#include "language.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

class RussianTexts : public testing::Environment
{
public:
    void SetUp() override
    {
        app = new QCoreApplication(argc, argv);
        ASSERT_EQ(language::install({QStringLiteral("ru-RU"), QStringLiteral("ru")}), QStringLiteral("ru"));
    }

    void TearDown() override
    {
        delete app;
        app = nullptr;
    }

private:
    int argc = 1;
    char name[16] = "unit";
    char *argv[2] = {name, nullptr};
    QCoreApplication *app = nullptr;
};

[[maybe_unused]] testing::Environment *const russianTexts = testing::AddGlobalTestEnvironment(new RussianTexts);

} // namespace
