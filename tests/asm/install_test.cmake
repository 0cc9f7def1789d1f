# An installed tavo-asm finds the installed os9defs.inc by itself, also when
# it is started through a symbolic link or found on PATH.
#   cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DWORK_DIR=<empty folder> -P install_test.cmake
foreach(variable BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/src ${WORK_DIR}/links)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*/os9defs.inc)
if(NOT installed STREQUAL "share/tavo/os9defs.inc")
  message(FATAL_ERROR "os9defs.inc installed as '${installed}'")
endif()
file(READ ${SOURCE_DIR}/asm/os9defs.inc original)
file(READ ${prefix}/share/tavo/os9defs.inc copy)
if(NOT original STREQUAL copy)
  message(FATAL_ERROR "the installed os9defs.inc differs from asm/os9defs.inc")
endif()

# F$Exit is $06, I$WritLn $8C, E$PNNF 216 = $D8.
file(WRITE ${WORK_DIR}/src/codes.asm " INCLUDE os9defs.inc\n FCB F$Exit,I$WritLn,E$PNNF\n")
file(CREATE_LINK ${prefix}/bin/tavo-asm ${WORK_DIR}/links/tavo-asm SYMBOLIC)
set(runs "${prefix}/bin/tavo-asm" "${WORK_DIR}/links/tavo-asm" "tavo-asm")
foreach(program IN LISTS runs)
  file(REMOVE ${WORK_DIR}/src/codes.bin)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PATH=${prefix}/bin
                          ${program} -f bin -o codes.bin codes.asm
                  WORKING_DIRECTORY ${WORK_DIR}/src
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program}: status ${status}: ${errors}")
  endif()
  file(READ ${WORK_DIR}/src/codes.bin bytes HEX)
  if(NOT bytes STREQUAL "068cd8")
    message(FATAL_ERROR "${program}: bytes ${bytes}, expected 068cd8")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
