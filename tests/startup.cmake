# The real program, started as a user starts it against a generated journal:
# it becomes ready with the list shown and leaves nothing behind. A check of
# the whole start-up path, never of its speed (that is the benchmark's).

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME startup.blackbox
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/startup_blackbox.py $<TARGET_FILE:morvanta>
            ${PROJECT_SOURCE_DIR}/scripts/sample_journal.py)
set_tests_properties(startup.blackbox PROPERTIES LABELS "startup;window" TIMEOUT 600
    ENVIRONMENT "LANG=ru_RU.UTF-8")
