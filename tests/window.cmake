# The main window, driven through its real widgets on the offscreen platform.
# The C locale gives the program its fallback date form, yyyy-MM-dd with a
# 24-hour time, which the tests' date texts are written in.

add_library(window_support STATIC window_support.h window_support.cpp windowtest.h windowtest.cpp)
target_include_directories(window_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(window_support PUBLIC modal_watcher morvanta_app Qt6::Test PRIVATE morvanta_build_options)

foreach(area startup orders text locale access drafts lookback search sharing conflicts calendar layout forgiving discover)
    qt_add_executable(window_${area}_test window_${area}.cpp)
    target_link_libraries(window_${area}_test PRIVATE window_support morvanta_app Qt6::Test morvanta_build_options)
endforeach()
foreach(area startup orders text access drafts lookback search sharing conflicts calendar layout forgiving discover)
    add_test(NAME window_${area} COMMAND window_${area}_test)
    set_tests_properties(window_${area} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=C"
        TIMEOUT 120)
endforeach()

# The program's users run it under their own locale, Russian first, where the
# C library follows it too once Qt has called setlocale(): these runs build
# that locale for the C library (run_in_locale) and run the suite under it.
# The locale suite also runs where the C library writes a comma (German,
# French), a two-byte Arabic decimal sign (Pashto), and where only the
# numbers are German.
if(UNIX)
function(add_locale_run area name)
    add_test(NAME window_${area}.${name} COMMAND run_in_locale $<TARGET_FILE:window_${area}_test>)
    set_tests_properties(window_${area}.${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=;LC_NUMERIC=;LC_TIME=;${ARGN}"
        TIMEOUT 180)
endfunction()
add_locale_run(orders ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(access ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(drafts ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(lookback ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(search ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(sharing ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(conflicts ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(calendar ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(calendar en_US LC_ALL=en_US.UTF-8)
add_locale_run(forgiving ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(layout ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(locale ru_RU LC_ALL=ru_RU.UTF-8)
add_locale_run(locale de_DE LC_ALL=de_DE.UTF-8)
add_locale_run(locale fr_FR LC_ALL=fr_FR.UTF-8)
add_locale_run(locale ps_AF LC_ALL=ps_AF.UTF-8)
add_locale_run(locale en_US_with_German_numbers LANG=en_US.UTF-8 LC_NUMERIC=de_DE.UTF-8)
endif()

# The interface in the user's language: English under every locale the
# program has no translation for, Russian under Russian, and under LANGUAGE
# whatever the regional settings.
qt_add_executable(window_language_test window_language.cpp)
target_link_libraries(window_language_test PRIVATE window_support morvanta_app Qt6::Test morvanta_build_options)
function(add_language_run name expected)
    add_test(NAME window_language.${name} COMMAND window_language_test)
    set_tests_properties(window_language.${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=;LC_MESSAGES=;MORVANTA_EXPECTED_LANGUAGE=${expected};${ARGN}"
        TIMEOUT 120)
endfunction()
add_language_run(en_US en LANGUAGE= LANG=en_US.UTF-8)
add_language_run(ru_RU ru LANGUAGE= LANG=ru_RU.UTF-8)
add_language_run(de_DE en LANGUAGE= LANG=de_DE.UTF-8)
add_language_run(ru_with_en_US ru LANGUAGE=ru LANG=en_US.UTF-8)

# The status bar and the list at a 144-dpi font, as a screen set that way
# gives it.
add_test(NAME window_access.144dpi COMMAND window_access_test countIsWhole cutCellsTellTheirText)
set_tests_properties(window_access.144dpi PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=C;QT_FONT_DPI=144"
    TIMEOUT 180)

# The access tests open journals of up to 100 000 records, built once and
# removed as the test program ends: on a busy machine writing and removing
# their files takes minutes.
set_tests_properties(window_access window_access.144dpi PROPERTIES TIMEOUT 600)
if(UNIX)
    set_tests_properties(window_access.ru_RU PROPERTIES TIMEOUT 600)
endif()

# What a screen reader meets in the running program, read over AT-SPI on a
# display and a bus of its own: every control that takes the focus has a
# name, the list is read before the text, and the properties dialog's link
# takes the focus. Not under the sanitizers, which would report the
# accessibility bridge's own allocations.
if(UNIX AND NOT MORVANTA_SANITIZE)
    add_test(NAME window_atspi_tree
        COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/atspi_tree.py --records 30 --keys F4
            --before Записи "Текст записи" --focusable Perception.txt $<TARGET_FILE:morvanta>)
    set_tests_properties(window_atspi_tree PROPERTIES ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 180)
endif()
