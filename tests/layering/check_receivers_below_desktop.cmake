# The receivers live below the program: nothing in receivers/ may include a header of desktop/
# or link one of its libraries, or the program's layers point both ways again.
#   cmake -DSOURCE_DIR=<the project> -P check_receivers_below_desktop.cmake

cmake_minimum_required(VERSION 3.16)
file(GLOB_RECURSE desktop_headers RELATIVE ${SOURCE_DIR}/desktop ${SOURCE_DIR}/desktop/*.h)
set(desktop_names "")
foreach(header ${desktop_headers})
  get_filename_component(name ${header} NAME)
  list(APPEND desktop_names ${name})
endforeach()
# A header of the same name below (none today) would be the receivers' own.
file(GLOB_RECURSE receiver_headers ${SOURCE_DIR}/receivers/*.h)
foreach(header ${receiver_headers})
  get_filename_component(name ${header} NAME)
  list(REMOVE_ITEM desktop_names ${name})
endforeach()
if(NOT desktop_names)
  message(FATAL_ERROR "no headers found under ${SOURCE_DIR}/desktop: wrong SOURCE_DIR?")
endif()

set(faults "")
file(GLOB_RECURSE sources ${SOURCE_DIR}/receivers/*.h ${SOURCE_DIR}/receivers/*.cpp)
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" path "${line}")
    get_filename_component(name "${path}" NAME)
    if(path MATCHES "(^|/)desktop/" OR name IN_LIST desktop_names)
      list(APPEND faults "${source}: includes ${path}, a header of desktop/")
    endif()
  endforeach()
endforeach()

# The program's libraries, and its folder named as a source or include directory.
file(GLOB_RECURSE lists ${SOURCE_DIR}/receivers/CMakeLists.txt)
foreach(list_file ${lists})
  file(STRINGS ${list_file} lines)
  foreach(line ${lines})
    string(REGEX REPLACE "#.*" "" code "${line}")
    if(code MATCHES "vevovuvado(_|::)(render|simlib|web|sdl|readers)([^a-z_]|$)" OR
       code MATCHES "/desktop(/|[ )]|$)")
      list(APPEND faults "${list_file}: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "receivers/ reaches up into desktop/:\n${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files of receivers/ include nothing of desktop/")
