# The installed program: the installed tree checked file by file and by the
# desktop's validators, the installed executable started from a read-only
# prefix, and the journal's place with the main window working on it.

qt_add_executable(install_journal_test install_journal.cpp)
target_link_libraries(install_journal_test PRIVATE window_support morvanta_app Qt6::Test morvanta_build_options)
target_compile_definitions(install_journal_test PRIVATE MORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_test(NAME install.journal COMMAND install_journal_test)
set_tests_properties(install.journal PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=ru_RU.UTF-8"
    TIMEOUT 120)

add_test(NAME install.tree
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_tree.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
set_tests_properties(install.tree PROPERTIES TIMEOUT 180)
