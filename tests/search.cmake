# Finding records: folding, queries, matching fields and texts (GoogleTest
# with an event loop of its own, for the search's signals).

add_executable(unit_search unit_search.cpp)
target_link_libraries(unit_search PRIVATE unit_support morvanta_journal GTest::gtest)
gtest_discover_tests(unit_search TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120)

# Under the user's locale too, Russian first: nothing in the search may
# depend on the C library's idea of case or of white space.
add_test(NAME unit_search.ru_RU COMMAND run_in_locale $<TARGET_FILE:unit_search>)
set_tests_properties(unit_search.ru_RU PROPERTIES
    ENVIRONMENT "LANG=C;LC_ALL=ru_RU.UTF-8"
    TIMEOUT 180)
