# One journal, two windows: the data folder's lock, edits that check what
# they replace, and the watch on the folder. QtCore only.
if(UNIX)
    set(folderscan_platform ${CMAKE_CURRENT_LIST_DIR}/folderscan_posix.cpp)
else()
    set(folderscan_platform ${CMAKE_CURRENT_LIST_DIR}/folderscan_portable.cpp)
endif()
add_library(morvanta_sharing STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fileidentity.h ${CMAKE_CURRENT_LIST_DIR}/fileidentity.cpp
    ${CMAKE_CURRENT_LIST_DIR}/folderscan.h ${CMAKE_CURRENT_LIST_DIR}/folderscan.cpp ${folderscan_platform}
    ${CMAKE_CURRENT_LIST_DIR}/journallock.h ${CMAKE_CURRENT_LIST_DIR}/journallock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/journalwatcher.h ${CMAKE_CURRENT_LIST_DIR}/journalwatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/propertiesedit.h ${CMAKE_CURRENT_LIST_DIR}/propertiesedit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/storedfields.h ${CMAKE_CURRENT_LIST_DIR}/storedfields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/textedit.h ${CMAKE_CURRENT_LIST_DIR}/textedit.cpp
)
target_include_directories(morvanta_sharing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(morvanta_sharing PUBLIC morvanta_store Qt6::Core)

# The program's hold on its journal, and a second start's request to the
# running window.
find_package(Qt6 REQUIRED COMPONENTS Network)
add_library(morvanta_claim STATIC
    ${CMAKE_SOURCE_DIR}/app/journalclaim.h ${CMAKE_SOURCE_DIR}/app/journalclaim.cpp
    ${CMAKE_SOURCE_DIR}/app/raisechannel.h ${CMAKE_SOURCE_DIR}/app/raisechannel.cpp
)
target_include_directories(morvanta_claim PUBLIC ${CMAKE_SOURCE_DIR}/app)
target_link_libraries(morvanta_claim PUBLIC morvanta_sharing Qt6::Network)
