# Drafts of unsaved edits: their files and timing, and a crash loop of a
# typist killed at random moments.

add_executable(unit_drafts unit_drafts.cpp)
target_link_libraries(unit_drafts PRIVATE unit_support morvanta_journal Qt6::Test GTest::gtest morvanta_build_options)
gtest_discover_tests(unit_drafts TEST_PREFIX "unit." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS journal)

# The child of the crash loop.
add_executable(durability_typist durability_typist.cpp draft_typing.h)
target_link_libraries(durability_typist PRIVATE morvanta_journal morvanta_build_options)

add_executable(durability_drafts durability_drafts.cpp draft_typing.h)
target_link_libraries(durability_drafts PRIVATE morvanta_store GTest::gtest_main morvanta_build_options)
target_compile_definitions(durability_drafts PRIVATE DURABILITY_TYPIST="$<TARGET_FILE:durability_typist>")
add_dependencies(durability_drafts durability_typist)
gtest_discover_tests(durability_drafts TEST_PREFIX "durability." NO_PRETTY_VALUES DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 180)
