# The two dialogs and their link, driven through their real widgets on the offscreen platform.
foreach(dialog propform aboutform linklabel)
    qt_add_executable(dialogs_${dialog}_test dialogs_${dialog}_test.cpp dialogs_layout.h)
    target_link_libraries(dialogs_${dialog}_test PRIVATE morvanta_dialogs Qt6::Test)
    add_test(NAME dialogs_${dialog} COMMAND dialogs_${dialog}_test)
    set_tests_properties(dialogs_${dialog} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
