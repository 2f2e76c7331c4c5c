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
    # The hooks write the screen with the test kit's reference format.
    target_compile_definitions(lumavorn-web PRIVATE LUMAVORN_WEB_TEST_HOOKS)
    target_include_directories(lumavorn-web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endif()
set(bank ${CMAKE_CURRENT_SOURCE_DIR}/data)
target_link_options(lumavorn-web PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sMODULARIZE -sEXPORT_NAME=createLumavorn -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH -sFORCE_FILESYSTEM
    "-sEXPORTED_RUNTIME_METHODS=[ccall,FS,HEAPU8,HEAP32,HEAPF32,UTF8ToString,stringToUTF8]"
    "SHELL:--preload-file ${bank}/vorn1.dat@/bank/vorn1.dat"
    "SHELL:--preload-file ${bank}/vorn2.dat@/bank/vorn2.dat"
    "SHELL:--preload-file ${bank}/vorn3.dat@/bank/vorn3.dat")
set_property(TARGET lumavorn-web APPEND PROPERTY LINK_DEPENDS
    ${bank}/vorn1.dat ${bank}/vorn2.dat ${bank}/vorn3.dat)

# The page itself: one screen, its script, its icon, and what makes it work
# offline and installable (its manifest and service worker).
foreach(file index.html lumavorn-page.js lumavorn-window.svg lumavorn.webmanifest lumavorn-sw.js)
    if(file STREQUAL lumavorn-window.svg)
        set(from ${CMAKE_CURRENT_SOURCE_DIR}/data/${file})
    else()
        set(from ${CMAKE_CURRENT_SOURCE_DIR}/src/frontends/web/page/${file})
    endif()
    configure_file(${from} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()
