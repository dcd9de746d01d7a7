# Reads CHANGELOG.md, written in the Keep a Changelog form: an "## [Unreleased]" section, then one
# "## [version] - YYYY-MM-DD" section a release, newest first, each with "### Added",
# "### Changed", "### Fixed" (and the like) headings over lists of "- " items, whose lines go on
# indented. The AppStream metadata's <releases> are made from it, so the two never disagree.
#
# In a CMake project, include it and call count_read_changelog(<file>). As a script,
#   cmake -DCHANGELOG=<file> -DOUTPUT=<file> -P Changelog.cmake
# writes the <releases> element alone to OUTPUT.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.20)
endif()

# Text of a Markdown line as AppStream's description markup takes it: the XML characters
# escaped, `code` as <code>, **words** as <em>, a link as its text.
function(count_changelog_markup text out)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" text "${text}")
    string(REGEX REPLACE "`([^`]*)`" "<code>\\1</code>" text "${text}")
    string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "<em>\\1</em>" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Reads the changelog <file> and sets, in the caller's scope:
#   COUNT_CHANGELOG_VERSIONS          the released versions, newest first
#   COUNT_CHANGELOG_DATE_<version>    the date of each
#   COUNT_APPSTREAM_RELEASES          the AppStream <releases> element of them all
# A section heading it cannot read stops the configure with the line it could not read.
function(count_read_changelog file)
    file(READ "${file}" rest)
    set(versions "")
    set(version "")
    set(xml "")
    set(open "") # the element the current text goes into: p, li, or nothing
    set(indent "      ")
    set(in_list FALSE)
    string(APPEND rest "\n")
    while(NOT rest STREQUAL "")
        string(FIND "${rest}" "\n" end)
        string(SUBSTRING "${rest}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${rest}" ${end} -1 rest)
        string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")

        # What the line is: a release heading, a subheading, a list item, a line going on with
        # the text before it, or a blank line; anything before the first release is the
        # file's own introduction or the unreleased changes.
        set(starts "")
        if(line MATCHES "^## ")
            set(starts release)
        elseif(version STREQUAL "")
            continue()
        elseif(line MATCHES "^### +(.+)$")
            set(starts heading)
            set(title "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^[-*] +(.*)$")
            set(starts li)
            set(text "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^\\[[^]]+\\]: ")
            continue() # a link's definition
        elseif(line MATCHES "^ *(.+)$")
            set(text "${CMAKE_MATCH_1}")
            if(open STREQUAL "")
                set(starts p)
            endif()
        else()
            set(starts blank)
        endif()

        # Close what the line ends.
        if(NOT starts STREQUAL "" AND NOT open STREQUAL "")
            string(APPEND xml "</${open}>\n")
            set(open "")
        endif()
        if(starts MATCHES "^(release|heading|p|blank)$" AND in_list)
            string(APPEND xml "${indent}  </ul>\n")
            set(in_list FALSE)
        endif()
        if(starts STREQUAL "release" AND NOT version STREQUAL "")
            string(APPEND xml "${indent}</description>\n    </release>\n")
        endif()

        if(starts STREQUAL "release")
            if(line MATCHES "^## \\[Unreleased\\]$")
                set(version "")
                continue()
            endif()
            if(NOT line MATCHES "^## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
                message(FATAL_ERROR "${file}: a release heading reads \"## [1.2.3] - YYYY-MM-DD\", "
                    "not \"${line}\"")
            endif()
            set(version "${CMAKE_MATCH_1}")
            list(APPEND versions "${version}")
            set(COUNT_CHANGELOG_DATE_${version} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            string(APPEND xml "    <release version=\"${version}\" date=\"${CMAKE_MATCH_2}\">\n"
                "${indent}<description>\n")
            set(in_list FALSE)
        elseif(starts STREQUAL "heading")
            count_changelog_markup("${title}" title)
            string(APPEND xml "${indent}  <p>${title}:</p>\n")
        elseif(starts STREQUAL "li")
            if(NOT in_list)
                string(APPEND xml "${indent}  <ul>\n")
                set(in_list TRUE)
            endif()
            count_changelog_markup("${text}" text)
            string(APPEND xml "${indent}    <li>${text}")
            set(open li)
        elseif(starts STREQUAL "p")
            count_changelog_markup("${text}" text)
            string(APPEND xml "${indent}  <p>${text}")
            set(open p)
        elseif(starts STREQUAL "")
            count_changelog_markup("${text}" text)
            string(APPEND xml " ${text}")
        endif()
    endwhile()
    if(NOT open STREQUAL "")
        string(APPEND xml "</${open}>\n")
    endif()
    if(in_list)
        string(APPEND xml "${indent}  </ul>\n")
    endif()
    if(NOT version STREQUAL "")
        string(APPEND xml "${indent}</description>\n    </release>\n")
    endif()
    if(versions STREQUAL "")
        message(FATAL_ERROR "${file} names no release: it needs a \"## [1.2.3] - YYYY-MM-DD\" section")
    endif()
    set(COUNT_CHANGELOG_VERSIONS "${versions}" PARENT_SCOPE)
    set(COUNT_APPSTREAM_RELEASES "<releases>\n${xml}  </releases>" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT DEFINED CHANGELOG OR NOT DEFINED OUTPUT)
        message(FATAL_ERROR "Usage: cmake -DCHANGELOG=<file> -DOUTPUT=<file> -P Changelog.cmake")
    endif()
    count_read_changelog("${CHANGELOG}")
    file(WRITE "${OUTPUT}" "${COUNT_APPSTREAM_RELEASES}\n")
endif()
