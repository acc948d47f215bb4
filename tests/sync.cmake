# One journal on two computers through a real sync engine: two Syncthing
# instances on loopback, each with a window on its own folder. Without
# syncthing the test skips, unless MORVANTA_REQUIRE_SYNCTHING is set (the
# test command installs the engine and sets it), where it fails.

qt_add_executable(sync_syncthing_test sync_syncthing.cpp syncthing_pair.h syncthing_pair.cpp)
target_link_libraries(sync_syncthing_test PRIVATE window_support morvanta_app Qt6::Network Qt6::Test morvanta_build_options)
add_test(NAME sync_syncthing COMMAND run_in_locale $<TARGET_FILE:sync_syncthing_test>)
set_tests_properties(sync_syncthing PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=ru_RU.UTF-8;LC_NUMERIC=;LC_TIME="
    SKIP_REGULAR_EXPRESSION "syncthing is not installed: apt-get"
    TIMEOUT 900)
