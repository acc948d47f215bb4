# One journal, two windows: the folder's lock, saves that check what they
# replace, and the watch on the folder. They carry the label "journal": the
# lock, the saves and the watch stand on the platform file code, so the test
# command runs them against the portable variant too.

foreach(area edits lock watch conflicts)
    qt_add_executable(sharing_${area}_test sharing_${area}.cpp)
    target_link_libraries(sharing_${area}_test PRIVATE morvanta_journal Qt6::Test speaks_user_language morvanta_build_options)
    # Under the user's locale, Russian first, with the C library following it
    # (run_in_locale builds it).
    add_test(NAME sharing_${area} COMMAND run_in_locale $<TARGET_FILE:sharing_${area}_test>)
    set_tests_properties(sharing_${area} PROPERTIES
        ENVIRONMENT "LANG=C;LC_ALL=ru_RU.UTF-8;LC_NUMERIC=;LC_TIME=" TIMEOUT 120 LABELS journal)
    add_dependencies(store_and_journal_tests sharing_${area}_test)
endforeach()
add_dependencies(store_and_journal_tests run_in_locale)
target_link_libraries(sharing_lock_test PRIVATE morvanta_app)
# The watch's fallback, the full pass, is all the portable variant has.
set_tests_properties(sharing_watch PROPERTIES LABELS journal)
add_dependencies(store_and_journal_tests sharing_watch_test run_in_locale)
