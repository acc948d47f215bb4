# Looking back over the journal: statistics, export and printing, below the
# window and in their dialogs.

add_executable(unit_statistics_export unit_statistics.cpp unit_export.cpp unit_russian_texts.cpp)
target_link_libraries(unit_statistics_export PRIVATE unit_support morvanta_journal morvanta_language GTest::gtest_main
    morvanta_build_options)
# The export writes through the store's file code, so these run against the
# portable variant too.
gtest_discover_tests(unit_statistics_export TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS journal)
add_dependencies(store_and_journal_tests unit_statistics_export)

# The dialogs and the commands, with the questions they ask answered as a
# user would. They run under the user's locale, Russian first, the C library
# following it too (run_in_locale, from tests/CMakeLists.txt): figures, month
# names and dates follow it.
foreach(dialog statistics recorddocument)
    qt_add_executable(dialogs_${dialog}_test dialogs_${dialog}_test.cpp)
    target_link_libraries(dialogs_${dialog}_test PRIVATE morvanta_dialogs Qt6::Test morvanta_build_options speaks_user_language)
endforeach()
qt_add_executable(lookback_commands_test lookback_commands.cpp)
target_link_libraries(lookback_commands_test PRIVATE modal_watcher morvanta_app Qt6::Test morvanta_build_options)

foreach(test dialogs_statistics dialogs_recorddocument lookback_commands)
    add_test(NAME ${test} COMMAND run_in_locale $<TARGET_FILE:${test}_test>)
    set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=ru_RU.UTF-8;LC_NUMERIC=;LC_TIME="
        TIMEOUT 120)
endforeach()
