# Durability: how record files are replaced, killed saves, full disks and
# unwritable folders under every command that writes, and a data folder full
# of things no journal should hold.

add_library(durability_support STATIC durability_support.h durability_support.cpp)
target_include_directories(durability_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(durability_support PUBLIC modal_watcher Qt6::Widgets PRIVATE morvanta_build_options)

# The child process of the crash loop.
add_executable(durability_writer durability_writer.cpp)
target_link_libraries(durability_writer PRIVATE morvanta_store morvanta_build_options)

add_executable(durability_store durability_store.cpp)
target_link_libraries(durability_store PRIVATE unit_support morvanta_store GTest::gtest_main ${CMAKE_DL_LIBS} morvanta_build_options)
target_compile_definitions(durability_store PRIVATE DURABILITY_WRITER="$<TARGET_FILE:durability_writer>")
add_dependencies(durability_store durability_writer)
gtest_discover_tests(durability_store TEST_PREFIX "durability." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120)

# The window on a hostile data folder, and under write faults. Both set up
# their process (dropping root, a private mount namespace) before Qt starts,
# so they have their own main().
foreach(area hostile faults)
    add_executable(durability_${area} durability_${area}.cpp)
    target_link_libraries(durability_${area} PRIVATE durability_support morvanta_app Qt6::Test speaks_user_language
        morvanta_build_options)
    add_test(NAME durability.${area} COMMAND durability_${area})
    set_tests_properties(durability.${area} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=240000"
        TIMEOUT 300)
endforeach()
# The write faults again in English, the language of every locale without a
# translation: each error box says what failed and why in the user's language.
add_test(NAME durability.faults.en_US COMMAND durability_faults)
set_tests_properties(durability.faults.en_US PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=240000;LANGUAGE=;LC_ALL=;LC_MESSAGES=;LANG=en_US.UTF-8"
    TIMEOUT 300)

# Links in the data folder that lead out of it, under every command that
# writes.
add_executable(durability_links durability_links.cpp)
target_link_libraries(durability_links PRIVATE durability_support window_support morvanta_app Qt6::Test morvanta_build_options)
add_test(NAME durability.links COMMAND durability_links)
set_tests_properties(durability.links PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)

# The real program under a file size limit. An input plug-in loaded into it
# through Qt's plug-in path does the typing, so the program runs unchanged.
add_library(durability_driver MODULE durability_driver.cpp durability_driver.json)
target_link_libraries(durability_driver PRIVATE Qt6::Widgets Qt6::Test morvanta_build_options)
set_target_properties(durability_driver PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/plugins/generic)
add_executable(durability_realmain durability_realmain.cpp)
target_link_libraries(durability_realmain PRIVATE Qt6::Core GTest::gtest_main morvanta_build_options)
target_compile_definitions(durability_realmain PRIVATE
    MORVANTA_EXECUTABLE="$<TARGET_FILE:morvanta>"
    DRIVER_PLUGINS="${CMAKE_CURRENT_BINARY_DIR}/plugins")
add_dependencies(durability_realmain morvanta durability_driver)
add_test(NAME durability.realmain COMMAND durability_realmain)
set_tests_properties(durability.realmain PROPERTIES TIMEOUT 120)
