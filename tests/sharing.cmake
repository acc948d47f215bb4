# One journal, two windows: the folder's lock, saves that check what they
# replace, and the watch on the folder.

foreach(area edits lock watch)
    qt_add_executable(sharing_${area}_test sharing_${area}.cpp)
    target_link_libraries(sharing_${area}_test PRIVATE morvanta_sharing Qt6::Test)
    add_test(NAME sharing_${area} COMMAND sharing_${area}_test)
    # Russian first: the suite runs under the user's locale too.
    set_tests_properties(sharing_${area} PROPERTIES ENVIRONMENT "LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8" TIMEOUT 120)
endforeach()
target_link_libraries(sharing_lock_test PRIVATE morvanta_claim)
