# Looking back over the journal: statistics, export and printing, below the
# window and in their dialogs.

add_executable(unit_statistics_export unit_statistics.cpp unit_export.cpp)
target_link_libraries(unit_statistics_export PRIVATE unit_support morvanta_journal GTest::gtest_main)
gtest_discover_tests(unit_statistics_export TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30)

# Under the user's locale, Russian first: figures, month names and digits
# follow it.
foreach(dialog statistics recorddocument)
    qt_add_executable(dialogs_${dialog}_test dialogs_${dialog}_test.cpp)
    target_link_libraries(dialogs_${dialog}_test PRIVATE morvanta_dialogs Qt6::Test)
    add_test(NAME dialogs_${dialog} COMMAND dialogs_${dialog}_test)
    set_tests_properties(dialogs_${dialog} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=ru_RU.UTF-8"
        TIMEOUT 120)
endforeach()

# The commands, each with the questions it asks answered as a user would.
qt_add_executable(lookback_commands_test lookback_commands.cpp)
target_link_libraries(lookback_commands_test PRIVATE durability_support morvanta_app Qt6::Test)
add_test(NAME lookback_commands COMMAND lookback_commands_test)
set_tests_properties(lookback_commands PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=ru_RU.UTF-8"
    TIMEOUT 120)
