# Unit tests of the journal store and the date texts (GoogleTest).

add_library(unit_support STATIC unit_support.h unit_support.cpp)
target_include_directories(unit_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(unit_support PUBLIC morvanta_store GTest::gtest)

# The store needs QtCore only, so its tests do not wait for the windows.
add_executable(unit_store
    unit_profile.cpp
    unit_journal.cpp
    unit_stamp.cpp
    unit_atomic.cpp
)
target_link_libraries(unit_store PRIVATE unit_support locale_support morvanta_store GTest::gtest_main)
gtest_discover_tests(unit_store TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30)

add_executable(unit_datetext unit_datetext.cpp)
target_link_libraries(unit_datetext PRIVATE unit_support morvanta_app GTest::gtest_main)
gtest_discover_tests(unit_datetext TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30)
