# The commands that change the journal, driven through the main window on the
# offscreen platform as the user drives them.

set(commands_environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C")

# window_support comes from window.cmake.
foreach(area edit properties records)
    qt_add_executable(commands_${area}_test commands_${area}.cpp)
    target_link_libraries(commands_${area}_test PRIVATE window_support morvanta_app Qt6::Test morvanta_build_options)
    add_test(NAME commands_${area} COMMAND commands_${area}_test)
    set_tests_properties(commands_${area} PROPERTIES ENVIRONMENT "${commands_environment}" TIMEOUT 120)

    # Again under Russian, the C library following it too (run_in_locale):
    # new records' stamps and date texts follow the user's locale.
    add_test(NAME commands_${area}.ru_RU COMMAND run_in_locale $<TARGET_FILE:commands_${area}_test>)
    set_tests_properties(commands_${area}.ru_RU PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=ru_RU.UTF-8" TIMEOUT 120)
endforeach()
