# The game as a web page in COUNT_WEB_OUTPUT: index.html with count.js and count.wasm, the
# game's pictures and sounds in packs (scripts/web/page.py: the first holds what the menu
# and the first task need, the others come once the game runs), the app's manifest and icons,
# and the service worker that keeps it all for visits without a connection. The nested loops
# (the error pause, the reward, the error box) run through Asyncify, which lets the program wait
# for the browser's events inside a handler, and for a pack still on its way.
set(COUNT_WEB_OUTPUT ${PROJECT_BINARY_DIR}/page CACHE PATH "Where the web page is written")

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
# Linked for size rather than speed: the browser compiles each function the first time the program
# calls it, which takes most of the time to the first frame, and smaller ones compile sooner.
target_link_options(count PRIVATE -Oz)
target_link_options(count PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 ${asyncify_options} -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS,FS_createPath,FS_createDataFile,FS_unlink,addRunDependency,removeRunDependency
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_BINARY_DIR}/web-library-funcs.json")
file(GLOB_RECURSE dis_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Dis/*)
set(page_files ${PROJECT_BINARY_DIR}/page-files.json)
set(page_py ${PROJECT_SOURCE_DIR}/scripts/web/page.py)
set(page_sources ${PROJECT_SOURCE_DIR}/packaging/web/index.html
    ${PROJECT_SOURCE_DIR}/packaging/icons/count.svg ${PROJECT_SOURCE_DIR}/packaging/icons/count-64.png)
add_custom_command(OUTPUT ${page_files}
    COMMAND Python3::Interpreter ${page_py} files ${COUNT_WEB_OUTPUT} ${PROJECT_SOURCE_DIR}/Dis
            ${PROJECT_SOURCE_DIR}/packaging ${page_files}
    DEPENDS count ${dis_files} ${page_sources} ${page_py}
    COMMENT "Writing the web page and packing its files"
    VERBATIM)
add_custom_target(web_page ALL DEPENDS ${page_files})

# The game's own first frame, which the page shows until the program has started: the built page
# played in headless Chromium, its canvas read at the program's first frame. Made again whenever
# the program, its packed files or the page change. Needs a Python with python3-websocket, as the
# browser test does.
set(COUNT_WEB_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that drives headless Chromium")
add_custom_command(OUTPUT ${COUNT_WEB_OUTPUT}/first-frame.webp
    COMMAND ${COUNT_WEB_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/web/first-frame.py
            ${COUNT_WEB_OUTPUT} first-frame.webp
    DEPENDS ${page_files} ${PROJECT_SOURCE_DIR}/scripts/web/first-frame.py
            ${PROJECT_SOURCE_DIR}/scripts/web/serve.py ${PROJECT_SOURCE_DIR}/tests/web/browser.py
    COMMENT "Capturing the game's first frame in headless Chromium"
    VERBATIM)

# Last, the service worker, which names every file above by its hash.
add_custom_command(OUTPUT ${COUNT_WEB_OUTPUT}/sw.js
    COMMAND Python3::Interpreter ${page_py} seal ${COUNT_WEB_OUTPUT}
            ${PROJECT_SOURCE_DIR}/packaging ${page_files}
    DEPENDS ${COUNT_WEB_OUTPUT}/first-frame.webp ${page_files}
            ${PROJECT_SOURCE_DIR}/packaging/web/sw.js ${page_py}
    COMMENT "Writing the web page's service worker"
    VERBATIM)
add_custom_target(web_worker ALL DEPENDS ${COUNT_WEB_OUTPUT}/sw.js)
add_dependencies(web_worker web_page)
