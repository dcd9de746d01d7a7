# The game as a web page: count.js and count.wasm, with the pictures of Dis and the fonts packed
# into count.data, beside the page index.html and its icon, in COUNT_WEB_OUTPUT. The nested
# loops (the error pause, the reward, the error box) run through Asyncify, which lets the
# program wait for the browser's events inside a handler.
set(COUNT_WEB_OUTPUT ${PROJECT_BINARY_DIR}/page CACHE PATH "Where the web page is written")
set(liberation /usr/share/fonts/truetype/liberation2)
set_target_properties(count PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${COUNT_WEB_OUTPUT})
target_link_options(count PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/Dis@/Dis"
    "SHELL:--preload-file ${liberation}/LiberationSerif-Bold.ttf@/fonts/LiberationSerif-Bold.ttf"
    "SHELL:--preload-file ${liberation}/LiberationSerif-Regular.ttf@/fonts/LiberationSerif-Regular.ttf"
    "SHELL:--preload-file ${liberation}/LiberationSans-Bold.ttf@/fonts/LiberationSans-Bold.ttf"
    "SHELL:--preload-file ${liberation}/LiberationSans-Regular.ttf@/fonts/LiberationSans-Regular.ttf")
file(GLOB_RECURSE dis_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Dis/*)
set_property(TARGET count APPEND PROPERTY LINK_DEPENDS ${dis_files})
add_custom_command(TARGET count POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/packaging/web/index.html
            ${COUNT_WEB_OUTPUT}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/packaging/icons/count-64.png
            ${COUNT_WEB_OUTPUT}/count.png
    COMMENT "Writing the web page")
