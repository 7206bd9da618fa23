# cmake -P: takes the precompiled header's -include out of the compile commands (DB, the build's
# compile_commands.json). clang-tidy reads those commands and cannot read GCC's precompiled headers;
# without them it reads each file with what the file itself includes.
file(READ "${DB}" _text)
string(REGEX REPLACE " -Winvalid-pch -include [^ \"]*/cmake_pch\\.hxx" "" _stripped "${_text}")
if(NOT _stripped STREQUAL _text)
  file(WRITE "${DB}" "${_stripped}")
endif()
