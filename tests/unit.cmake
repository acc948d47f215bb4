# Unit tests of the store and the journal layer (GoogleTest), and of the
# list model. The store and the journal need QtCore only, so their tests do
# not wait for the windows; they carry the labels "store" and "journal", which
# the test command runs a second time against the portable file code.

add_library(unit_support STATIC unit_support.h unit_support.cpp)
target_include_directories(unit_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(unit_support PUBLIC morvanta_store GTest::gtest PRIVATE morvanta_build_options)

add_executable(unit_store
    unit_atomic.cpp
    unit_awareness.cpp
    unit_listing.cpp
    unit_profile.cpp
    unit_stamp.cpp
)
target_link_libraries(unit_store PRIVATE unit_support locale_support morvanta_store GTest::gtest_main
    morvanta_build_options)
gtest_discover_tests(unit_store TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS store)

add_executable(unit_journal
    unit_commands.cpp
    unit_datetext.cpp
    unit_recordfilter.cpp
    unit_recordlist.cpp
    unit_russian_texts.cpp
)
target_link_libraries(unit_journal PRIVATE unit_support morvanta_journal morvanta_language GTest::gtest_main
    morvanta_build_options)
# The sample awareness list the program installs, which a new list copies.
target_compile_definitions(unit_journal PRIVATE MORVANTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
gtest_discover_tests(unit_journal TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS journal)
add_dependencies(store_and_journal_tests unit_store unit_journal)

# The list model under Qt's model checker.
qt_add_executable(unit_recordmodel_test unit_recordmodel.cpp)
target_link_libraries(unit_recordmodel_test PRIVATE morvanta_app Qt6::Test speaks_user_language morvanta_build_options)
add_test(NAME unit.recordmodel COMMAND unit_recordmodel_test)
set_tests_properties(unit.recordmodel PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
