# Gives the project the version COUNT_OLDER_VERSION (major.minor.patch) in place of its own, so
# that a build of the game and its installer can stand for an older release in the upgrade
# check of scripts/windows/ci.sh. Read through CMAKE_PROJECT_count_INCLUDE, after project().
if(NOT COUNT_OLDER_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "COUNT_OLDER_VERSION must be major.minor.patch, not \"${COUNT_OLDER_VERSION}\"")
endif()
set(PROJECT_VERSION ${COUNT_OLDER_VERSION})
set(PROJECT_VERSION_MAJOR ${CMAKE_MATCH_1})
set(PROJECT_VERSION_MINOR ${CMAKE_MATCH_2})
set(PROJECT_VERSION_PATCH ${CMAKE_MATCH_3})
set(count_VERSION ${COUNT_OLDER_VERSION})
set(count_VERSION_MAJOR ${CMAKE_MATCH_1})
set(count_VERSION_MINOR ${CMAKE_MATCH_2})
set(count_VERSION_PATCH ${CMAKE_MATCH_3})
set(CMAKE_PROJECT_VERSION ${COUNT_OLDER_VERSION})
