# The layout check on small trees of its own: what the map allows passes, and each kind of
# include or link against the map is refused with the line that names it.
#   cmake -DSCRATCH=DIR -P cmake/tests/LayoutCheck_test.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SCRATCH)
  message(FATAL_ERROR "usage: cmake -DSCRATCH=DIR -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
get_filename_component(LAYOUT ${CMAKE_CURRENT_LIST_DIR}/../Layout.cmake ABSOLUTE)
set(failures)

set(MAP [=[
# Fixture

## Layout

| folder | what lives there | may include and link |
|---|---|---|
| `base/` | the pure library | nothing else |
| `base/screen/` | the exception: uses the frame | `base/` `frame/` |
| `frame/` | the plug-in frame | `base/`; tests also `frame/testing/` |
| `frame/testing/` | the test host | `base/` `frame/` |
| `plug/` | a plug-in | `base/` `frame/`; tests also `frame/testing/` `plug2/tests/` |
| `plug2/` | another plug-in | `base/` |
| `host/` | the host | `base/` `frame/` |
| `tests/` | tests across the tree | any folder |

## Next section

| `plug/` | a table outside the map, which is no row of it | any folder |
]=])

# Writes a fixture tree into SCRATCH/NAME: the map above (or the one in the variable MAP_VAR: the
# map's semicolons would split it as an argument), the headers every case may include, and FILES
# (pairs of path and text).
function(write_tree name)
  cmake_parse_arguments(ARG "" "MAP_VAR" "FILES" ${ARGN})
  set(root ${SCRATCH}/${name})
  file(REMOVE_RECURSE ${root})
  if(NOT ARG_MAP_VAR)
    set(ARG_MAP_VAR MAP)
  endif()
  file(WRITE ${root}/README.md "${${ARG_MAP_VAR}}")
  foreach(header base/String.h frame/Api.h frame/testing/Host.h host/Host.h plug/Plug.h
                 plug/tests/Fixture.h plug2/tests/Helper.h)
    file(WRITE ${root}/${header} "#pragma once\n")
  endforeach()
  set(files ${ARG_FILES})
  while(files)
    list(POP_FRONT files path text)
    file(WRITE ${root}/${path} "${text}\n")
  endwhile()
endfunction()

# Runs the include check on tree NAME; EXPECT is PASS or a regular expression that the refusal
# must match.
function(expect_includes name expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTVX_LAYOUT_ROOT=${SCRATCH}/${name} -P ${LAYOUT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE " *\n *" " " flat "${out}")
  if(expect STREQUAL "PASS")
    if(NOT result EQUAL 0)
      list(APPEND failures "${name}: refused, but the map allows it:\n${out}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${name}: passed, but the map refuses it")
  elseif(NOT flat MATCHES "${expect}")
    list(APPEND failures "${name}: refused without \"${expect}\":\n${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

set(ALLOWED
  plug/Plug.cpp "#include \"base/String.h\"\n#include \"frame/Api.h\"\n#include <vector>\n#include \"Made.h\"\n#include \"Plug.h\""
  plug/tests/Plug_test.cpp "#include \"frame/testing/Host.h\"\n#include \"plug2/tests/Helper.h\"\n#include \"plug/Plug.h\"\n#include \"Fixture.h\""
  base/screen/Screen.cpp "#include \"frame/Api.h\"\n#include \"base/String.h\""
  frame/testing/Host.cpp "#include \"frame/Api.h\""
  tests/EndToEnd_test.cpp "#include \"host/Host.h\"\n#include \"plug/tests/Fixture.h\"")

write_tree(allowed FILES ${ALLOWED})
expect_includes(allowed PASS)

# name; the file that breaks the map; the refusal
set(cases
  plug_host "plug/Bad.cpp" "#include \"host/Host.h\""
    "plug/Bad.cpp includes \"host/Host.h\": plug/ may not use host/"
  plug_tests_host "plug/tests/Bad_test.cpp" "#include \"host/Host.h\""
    "plug/tests/Bad_test.cpp includes \"host/Host.h\": the tests of plug/ may not use host/"
  base_frame "base/Bad.cpp" "  #  include \"frame/Api.h\""
    "base/Bad.cpp includes \"frame/Api.h\": base/ may not use frame/"
  frame_host "frame/Bad.h" "#include \"host/Host.h\""
    "frame/Bad.h includes \"host/Host.h\": frame/ may not use host/"
  code_test_host "plug/Bad.cpp" "#include \"frame/testing/Host.h\""
    "plug/Bad.cpp includes \"frame/testing/Host.h\": plug/ may not use frame/testing/"
  code_own_tests "plug/Bad.cpp" "#include \"tests/Fixture.h\""
    "plug/Bad.cpp includes \"tests/Fixture.h\": plug/ may not use the tests of plug/"
  other_tests "plug2/tests/Bad_test.cpp" "#include \"plug/tests/Fixture.h\""
    "plug2/tests/Bad_test.cpp includes \"plug/tests/Fixture.h\": the tests of plug2/ may not use the tests of plug/"
  relative_host "plug/deep/Bad.cpp" "#include \"../../host/Host.h\""
    "plug/deep/Bad.cpp includes \"../../host/Host.h\": plug/ may not use host/"
  unmapped "newpart/New.cpp" "#include \"base/String.h\""
    "newpart/New.cpp: its folder newpart/ is on no row of the layout map")
while(cases)
  list(POP_FRONT cases name path text expect)
  write_tree(${name} FILES ${ALLOWED} ${path} "${text}")
  expect_includes(${name} "${expect}")
endwhile()

# host/ with a map of its own for its code: core/ may use store/, not the other way round; its
# tests keep to the map of the root only.
set(HOST_MAP [=[
# host

## Where things live

| folder | what lives there | may include |
|---|---|---|
| `Host.h` | the host's one header | - |
| `store/` | storage | - |
| `core/` | the core | store |
| `main.cpp` | the commands | all of the above |
| `tests/` | tests | any |
]=])
set(INNER_FILES
  host/README.md "${HOST_MAP}"
  host/store/Store.h "#include \"base/String.h\""
  host/core/Core.cpp "#include \"host/store/Store.h\"\n#include \"Core.h\""
  host/core/Core.h "#pragma once"
  host/main.cpp "#include \"host/core/Core.h\"\n#include \"host/store/Store.h\""
  host/store/tests/Store_test.cpp "#include \"host/core/Core.h\""
  host/tests/Host_test.cpp "#include \"host/core/Core.h\"")
function(expect_inner name expect)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTVX_LAYOUT_ROOT=${SCRATCH}/${name} -DTVX_LAYOUT_INNER=host
                  -P ${LAYOUT} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE " *\n *" " " flat "${out}")
  if(expect STREQUAL "PASS" AND NOT result EQUAL 0)
    list(APPEND failures "${name}: refused, but host/README.md allows it:\n${out}")
  elseif(NOT expect STREQUAL "PASS" AND result EQUAL 0)
    list(APPEND failures "${name}: passed, but host/README.md refuses it")
  elseif(NOT expect STREQUAL "PASS" AND NOT flat MATCHES "${expect}")
    list(APPEND failures "${name}: refused without \"${expect}\":\n${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
write_tree(inner_allowed FILES ${ALLOWED} ${INNER_FILES})
expect_inner(inner_allowed PASS)
write_tree(inner_upward FILES ${ALLOWED} ${INNER_FILES} host/store/Bad.cpp "#include \"host/core/Core.h\"")
expect_inner(inner_upward "host/store/Bad.cpp includes \"host/core/Core.h\": host/store/ may not use host/core/")
write_tree(inner_unmapped FILES ${ALLOWED} ${INNER_FILES} host/loose/Loose.cpp "int loose;")
expect_inner(inner_unmapped "host/loose/Loose.cpp is on no row of host/README.md")

# A map that allows a folder it does not list, and a folder listed twice.
string(REPLACE "| `plug2/` | another plug-in | `base/` |" "| `plug2/` | another plug-in | `bsae/` |"
       misspelt "${MAP}")
write_tree(misspelt MAP_VAR misspelt)
expect_includes(misspelt "the row of plug2/ in .* allows bsae/, which is no folder of the map")
string(REPLACE "| `tests/` |" "| `plug/` | again | `host/` |\n| `tests/` |" twice "${MAP}")
write_tree(twice MAP_VAR twice)
expect_includes(twice "names plug/ twice in its map")

# Links and sources: a project of interface libraries, one a folder, configured with the check;
# plug/Plug.cpp is a source of a target, STRAY a .cpp file of no target.
function(expect_links name plug_links stray expect)
  set(root ${SCRATCH}/links_${name})
  write_tree(links_${name} FILES plug/Plug.cpp "int plug;")
  if(stray)
    file(WRITE ${root}/${stray} "int stray;\n")
  endif()
  file(WRITE ${root}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(LayoutFixture LANGUAGES NONE)
add_subdirectory(base)
add_subdirectory(host)
add_subdirectory(plug)
include(${LAYOUT})
tvx_layout_check(\${CMAKE_SOURCE_DIR})
")
  file(WRITE ${root}/base/CMakeLists.txt "add_library(tvx_base INTERFACE)\n")
  file(WRITE ${root}/host/CMakeLists.txt
       "add_library(tvx_host INTERFACE)\ntarget_link_libraries(tvx_host INTERFACE tvx_base)\n")
  file(WRITE ${root}/plug/CMakeLists.txt
       "add_library(tvx_plug INTERFACE)\ntarget_link_libraries(tvx_plug INTERFACE ${plug_links})\n"
       "add_custom_target(plug_sources SOURCES Plug.cpp)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${root} -B ${root}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE " *\n *" " " flat "${out}")
  if(expect STREQUAL "PASS")
    if(NOT result EQUAL 0)
      list(APPEND failures "links ${name}: refused, but the map allows it:\n${out}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "links ${name}: configured, but the map refuses it")
  elseif(NOT flat MATCHES "${expect}")
    list(APPEND failures "links ${name}: refused without \"${expect}\":\n${out}")
  endif()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()
expect_links(allowed "tvx_base" "" PASS)
expect_links(plug_host "tvx_base tvx_host" ""
             "target tvx_plug links tvx_host: plug/ may not use host/")
expect_links(missing "tvx_base tvx_gone" ""
             "target tvx_plug links tvx_gone, which no folder of the build makes")
expect_links(unlisted "tvx_base" plug/tests/Forgotten_test.cpp
             "plug/tests/Forgotten_test.cpp: no target compiles it")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "layout check: every fixture passed or was refused as expected")
