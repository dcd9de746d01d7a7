# Writes a C++ source that holds the bytes of files as arrays, with a table to find them by
# their path relative to BASE_DIR. Run as: cmake -DBASE_DIR=... -DOUTPUT=... -DFILES=a|b -P
cmake_minimum_required(VERSION 3.20)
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
file(WRITE "${OUTPUT}.tmp" "// Generated from the files of the built-in pictures; do not edit.
#include \"BuiltInPictures.h\"

namespace {
${body}
const BuiltInPicture pictures[] = {
${table}};
} // namespace

std::span<const BuiltInPicture> BuiltInPictures() { return pictures; }
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
