# The web page: the model compiled to WebAssembly with emscripten, the page's
# front end (src/frontends/web/), and the page's own files. Configured by scripts/build-web.
option(LUMAVORN_WEB_TEST_HOOKS "Let the page's tests read the screen and fix the clock" OFF)
set(LUMAVORN_FONT_SOURCE "" CACHE FILEPATH "The glyph table made by lumavorn-font-source")
if(NOT EXISTS "${LUMAVORN_FONT_SOURCE}")
    message(FATAL_ERROR "LUMAVORN_FONT_SOURCE must name the glyph table (scripts/build-web makes it)")
endif()

add_executable(lumavorn-web src/frontends/web/web_main.cpp ${LUMAVORN_FONT_SOURCE})
set_target_properties(lumavorn-web PROPERTIES OUTPUT_NAME lumavorn SUFFIX .js)
target_link_libraries(lumavorn-web PRIVATE lv_web lv_keymap)
if(LUMAVORN_WEB_TEST_HOOKS)
    # The test build's exports besides the player's: they write the screen
    # with the test kit's reference format, so only they see tests/.
    add_library(lumavorn-web-test-hooks OBJECT tests/web/page_test_hooks.cpp)
    target_include_directories(lumavorn-web-test-hooks PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(lumavorn-web-test-hooks PRIVATE lv_web)
    target_link_libraries(lumavorn-web PRIVATE lumavorn-web-test-hooks)
endif()
set(bank ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(shipped_bank /bank)  # where the module's file system holds it
target_link_options(lumavorn-web PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE -sEXPORT_NAME=createLumavorn -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
    "-sEXPORTED_RUNTIME_METHODS=[ccall,FS,HEAPU8,HEAP32,HEAPF32,UTF8ToString,stringToUTF8]"
    "SHELL:--preload-file ${bank}/vorn1.dat@${shipped_bank}/vorn1.dat"
    "SHELL:--preload-file ${bank}/vorn2.dat@${shipped_bank}/vorn2.dat"
    "SHELL:--preload-file ${bank}/vorn3.dat@${shipped_bank}/vorn3.dat")
set_property(TARGET lumavorn-web APPEND PROPERTY LINK_DEPENDS
    ${bank}/vorn1.dat ${bank}/vorn2.dat ${bank}/vorn3.dat)

# The page itself: one screen, its script as ES modules, its icon, and what
# makes it work offline and installable (its manifest and service worker).
set(page_modules start page_state view canvas bell mirror sound keys touch_bar help_line bank games
    result carried_quiz test_hooks)
# index.html names every module to fetch them all at once, not import by import.
set(preloads "")
foreach(module ${page_modules} constants)
    if(NOT module STREQUAL start)
        list(APPEND preloads "<link rel=\"modulepreload\" href=\"modules/${module}.js\">")
    endif()
endforeach()
list(JOIN preloads "\n" LUMAVORN_MODULE_PRELOADS)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page/index.html
               ${CMAKE_BINARY_DIR}/index.html @ONLY)
set(page_files lumavorn-window.svg lumavorn.webmanifest lumavorn-sw.js)
foreach(file ${page_files})
    if(file STREQUAL lumavorn-window.svg)
        set(from ${CMAKE_CURRENT_SOURCE_DIR}/data/${file})
    else()
        set(from ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page/${file})
    endif()
    configure_file(${from} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()
foreach(module ${page_modules})
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page/modules/${module}.js
                   ${CMAKE_BINARY_DIR}/modules/${module}.js COPYONLY)
endforeach()

# What the script shares with the C++ (key flags, game ends, the picture's
# size, the shipped bank's folder) is written into modules/constants.js by
# a small program of this build, run under Node.js (named here: the
# toolchain's emulator line passes an option that today's Node.js refuses).
find_program(LUMAVORN_NODE NAMES node nodejs REQUIRED)
add_executable(lumavorn-page-constants src/frontends/web/page_constants.cpp)
target_link_libraries(lumavorn-page-constants PRIVATE lv_web)
target_link_options(lumavorn-page-constants PRIVATE -sNODERAWFS -sENVIRONMENT=node -sSINGLE_FILE)
set(constants ${CMAKE_BINARY_DIR}/modules/constants.js)
add_custom_command(OUTPUT ${constants}
    COMMAND ${LUMAVORN_NODE} $<TARGET_FILE:lumavorn-page-constants> ${constants} ${shipped_bank}
    DEPENDS lumavorn-page-constants VERBATIM)
# The icons a phone installs the page with, drawn from the window's icon.
set(page_icons lumavorn-192.png lumavorn-512.png lumavorn-maskable.png lumavorn-180.png)
list(TRANSFORM page_icons PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE icon_files)
add_custom_command(OUTPUT ${icon_files}
    COMMAND ${LUMAVORN_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/icons.mjs
            ${CMAKE_CURRENT_SOURCE_DIR}/data/lumavorn-window.svg ${CMAKE_BINARY_DIR}
    DEPENDS src/frontends/web/icons.mjs data/lumavorn-window.svg VERBATIM)

add_custom_target(lumavorn-page-modules ALL DEPENDS ${constants} ${icon_files})

# Every file a player's browser loads, for scripts/build-web to gather, hash
# and hand the service worker (which keeps them all for offline play).
list(TRANSFORM page_modules REPLACE "(.+)" "modules/\\1.js")
string(REPLACE ";" "\n" served "index.html;${page_modules};modules/constants.js;lumavorn.js;\
lumavorn.wasm;lumavorn.data;lumavorn-window.svg;${page_icons};lumavorn.webmanifest")
file(WRITE ${CMAKE_BINARY_DIR}/page-files.txt "${served}\n")
