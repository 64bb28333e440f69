# orvel_sources(<variable> [<folder>])
#
# The .cpp files of one folder (the current one unless named) that this
# system builds: a file whose name ends in _posix.cpp is built on POSIX only,
# one ending in _windows.cpp on Windows only. Globbed, so that a new file
# needs no list edited.
function(orvel_sources variable)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()
