# The game as a web page in COUNT_WEB_OUTPUT: index.html with its icon, count.js and count.wasm.
# The pictures and fonts are packed in two parts: count.data holds what the main menu and the
# first theme need, and comes before the game starts; themes.data (with its loader themes.js)
# holds the rest, which the page loads once the game runs, so that the menu shows without
# waiting for it. Each file is in one of the two only. The nested loops (the error
# pause, the reward, the error box) run through Asyncify, which lets the program wait for the
# browser's events inside a handler.
set(COUNT_WEB_OUTPUT ${PROJECT_BINARY_DIR}/page CACHE PATH "Where the web page is written")
set(liberation /usr/share/fonts/truetype/liberation2)
# Before the game starts: what the main menu draws (its background, the looks of its buttons,
# the credit line's font), and the first theme, whose pictures the game counts as it starts.
set(menu_files main.jpg up5.bmp dn5.bmp up10.bmp dn10.bmp plup.bmp pldn.bmp exup.bmp exdn.bmp)
set(first_theme avto)
set(first_fonts LiberationSans-Regular)

set(first_files)
foreach(name ${menu_files})
    list(APPEND first_files "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/Dis/main/${name}@/Dis/main/${name}")
endforeach()
list(APPEND first_files
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/Dis/${first_theme}@/Dis/${first_theme}")
foreach(face ${first_fonts})
    list(APPEND first_files "SHELL:--preload-file ${liberation}/${face}.ttf@/fonts/${face}.ttf")
endforeach()

# Once the game runs: every other file of Dis, and the other faces.
file(GLOB main_files RELATIVE ${PROJECT_SOURCE_DIR}/Dis/main CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/Dis/main/*)
list(REMOVE_ITEM main_files ${menu_files})
file(GLOB themes RELATIVE ${PROJECT_SOURCE_DIR}/Dis CONFIGURE_DEPENDS
    LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/Dis/*)
list(REMOVE_ITEM themes main ${first_theme})
set(later_files)
foreach(name ${main_files})
    list(APPEND later_files ${PROJECT_SOURCE_DIR}/Dis/main/${name}@/Dis/main/${name})
endforeach()
foreach(theme ${themes})
    list(APPEND later_files ${PROJECT_SOURCE_DIR}/Dis/${theme}@/Dis/${theme})
endforeach()
foreach(face LiberationSans-Bold LiberationSerif-Bold LiberationSerif-Regular)
    list(APPEND later_files ${liberation}/${face}.ttf@/fonts/${face}.ttf)
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The libraries' functions that never wait for the browser, left out of Asyncify's
# instrumentation so that the program is smaller and quicker to compile and to run; without the
# libraries' folder every function is instrumented, which is slower but as right.
set(asyncify_options)
if(COUNT_DEPS_PREFIX)
    set(asyncify_remove ${PROJECT_BINARY_DIR}/asyncify-remove.json)
    execute_process(COMMAND ${Python3_EXECUTABLE}
            ${PROJECT_SOURCE_DIR}/scripts/web/asyncify-remove.py ${CMAKE_NM}
            ${COUNT_DEPS_PREFIX}/lib ${asyncify_remove}
        RESULT_VARIABLE listed)
    if(NOT listed EQUAL 0)
        message(FATAL_ERROR "Cannot list the functions of the libraries in ${COUNT_DEPS_PREFIX}/lib")
    endif()
    set(asyncify_options "-sASYNCIFY_REMOVE=@${asyncify_remove}")
    set_property(TARGET count PROPERTY RULE_LAUNCH_LINK
        "${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/web/link-quietly.py")
endif()

# What SDL's audio in the browser calls from its own script; in a file, as the names begin with
# a dollar sign.
file(WRITE ${PROJECT_BINARY_DIR}/web-library-funcs.json
    "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_target_properties(count PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${COUNT_WEB_OUTPUT})
# count.js begins with count-first.js.
set(count_first_js ${PROJECT_SOURCE_DIR}/packaging/web/count-first.js)
set_property(TARGET count APPEND PROPERTY LINK_DEPENDS ${count_first_js})
target_link_options(count PRIVATE "SHELL:--extern-pre-js ${count_first_js}")
# Closure Compiler (the path in emscripten's configuration) halves the script; count-last.js
# then gives the minified script's file system calls their usual names.
option(COUNT_WEB_CLOSURE "Minify count.js with Closure Compiler" OFF)
if(COUNT_WEB_CLOSURE)
    set(count_last_js ${PROJECT_SOURCE_DIR}/packaging/web/count-last.js)
    set_property(TARGET count APPEND PROPERTY LINK_DEPENDS ${count_last_js})
    target_link_options(count PRIVATE "SHELL:--closure 1" "SHELL:--extern-post-js ${count_last_js}")
endif()
# Linked for size rather than speed: the browser compiles each function the first time the program
# calls it, which takes most of the time to the first frame, and smaller ones compile sooner.
target_link_options(count PRIVATE -Oz)
target_link_options(count PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 ${asyncify_options} -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web-library-funcs.json"
    ${first_files})
file(GLOB_RECURSE dis_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Dis/*)
set_property(TARGET count APPEND PROPERTY LINK_DEPENDS ${dis_files})
add_custom_command(OUTPUT ${COUNT_WEB_OUTPUT}/themes.data ${COUNT_WEB_OUTPUT}/themes.js
    COMMAND Python3::Interpreter ${EMSCRIPTEN_ROOT}/tools/file_packager.py
            ${COUNT_WEB_OUTPUT}/themes.data --preload ${later_files}
            --js-output=${COUNT_WEB_OUTPUT}/themes.js
    WORKING_DIRECTORY ${COUNT_WEB_OUTPUT}
    DEPENDS ${dis_files}
    COMMENT "Packing the later themes"
    VERBATIM)
add_custom_target(web_themes ALL DEPENDS ${COUNT_WEB_OUTPUT}/themes.data)

add_custom_command(OUTPUT ${COUNT_WEB_OUTPUT}/index.html ${COUNT_WEB_OUTPUT}/count.png
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/web/index.html
            ${COUNT_WEB_OUTPUT}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/icons/count-64.png
            ${COUNT_WEB_OUTPUT}/count.png
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/web/index.html
            ${PROJECT_SOURCE_DIR}/packaging/icons/count-64.png
    COMMENT "Writing the web page"
    VERBATIM)
add_custom_target(web_page ALL DEPENDS ${COUNT_WEB_OUTPUT}/index.html)

# The game's own first frame, which the page shows until the program has started: the built page
# played in headless Chromium, its canvas read at the program's first frame. Made again whenever
# the program, its packed files or the page change (count.wasm and count.data are written with
# count.js). Needs a Python with python3-websocket, as the browser test does.
set(COUNT_WEB_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that drives headless Chromium")
add_custom_command(OUTPUT ${COUNT_WEB_OUTPUT}/first-frame.webp
    COMMAND ${COUNT_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/web/first-frame.py
            ${COUNT_WEB_OUTPUT} first-frame.webp
    DEPENDS count ${COUNT_WEB_OUTPUT}/index.html ${COUNT_WEB_OUTPUT}/themes.data
            ${PROJECT_SOURCE_DIR}/scripts/web/first-frame.py
            ${PROJECT_SOURCE_DIR}/scripts/web/serve.py ${PROJECT_SOURCE_DIR}/tests/web/browser.py
    COMMENT "Capturing the game's first frame in headless Chromium"
    VERBATIM)
add_custom_target(web_first_frame ALL DEPENDS ${COUNT_WEB_OUTPUT}/first-frame.webp)
add_dependencies(web_first_frame web_page web_themes)
