# Spell checking: the words marked and their replacements, against the
# system's Russian and English dictionaries (the test command installs
# them); the choice of dictionaries; the personal dictionary. Then the text
# pane's marks and menu in the real window, under C and under Russian.

qt_add_executable(spelling_test spelling_checker.cpp)
target_link_libraries(spelling_test PRIVATE morvanta_spelling Qt6::Test morvanta_build_options)
add_test(NAME spelling COMMAND spelling_test)
set_tests_properties(spelling PROPERTIES ENVIRONMENT "LANG=C;LC_ALL=C" TIMEOUT 120)

qt_add_executable(window_spelling_test window_spelling.cpp)
target_link_libraries(window_spelling_test PRIVATE window_support morvanta_app Qt6::Test morvanta_build_options)
add_test(NAME window_spelling COMMAND window_spelling_test)
set_tests_properties(window_spelling PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=C"
    TIMEOUT 180)
if(UNIX)
    add_test(NAME window_spelling.ru_RU COMMAND run_in_locale $<TARGET_FILE:window_spelling_test>)
    set_tests_properties(window_spelling.ru_RU PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=ru_RU.UTF-8;LC_NUMERIC=;LC_TIME="
        TIMEOUT 180)
endif()
