# Writes a C++ source that holds the bytes of files as arrays, with a table to find them by
# their path relative to BASE_DIR. Run as: cmake -DBASE_DIR=... -DOUTPUT=... -DFILES=a|b -P
# The table's entries are of the struct TYPE (name, data, size) that HEADER declares, and the
# function FUNCTION gives them: the screens' built-in pictures unless they are named.
cmake_minimum_required(VERSION 3.20)
if(NOT HEADER)
    set(HEADER BuiltInPictures.h)
    set(TYPE BuiltInPicture)
    set(FUNCTION BuiltInPictures)
endif()
string(REPLACE "|" ";" FILES "${FILES}")
set(body "")
set(table "")
set(index 0)
foreach(file IN LISTS FILES)
    file(RELATIVE_PATH name "${BASE_DIR}" "${file}")
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    string(APPEND body "const std::uint8_t data${index}[] = {\n${bytes}};\n")
    string(APPEND table "    {\"${name}\", data${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the files of ${FUNCTION}; do not edit.
#include \"${HEADER}\"

namespace {
${body}
const ${TYPE} files[] = {
${table}};
} // namespace

std::span<const ${TYPE}> ${FUNCTION}() { return files; }
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
