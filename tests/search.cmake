# Finding records: folding, queries, matching fields and texts (GoogleTest
# with an event loop of its own, for the search's signals).

add_executable(unit_search unit_search.cpp)
target_link_libraries(unit_search PRIVATE unit_support morvanta_search GTest::gtest)
gtest_discover_tests(unit_search TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120)
