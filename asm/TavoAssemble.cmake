# tavo_assemble: builds a 6809 assembly source with tavo-asm.
#
#   tavo_assemble(<output> <source>
#                 [FORMAT ihex|srec|bin|os9]     default ihex
#                 [DEFINES NAME=VALUE ...]       -D symbols, e.g. ACIA=$C000
#                 [INCLUDE_DIRS dir ...]         -I folders (os9defs.inc is found
#                                                without one)
#                 [LISTING <file>]               also write a listing
#                 [TARGET <name>])               name of the build target
#
# <output>, <source> and LISTING may be relative: the output to the current
# binary folder, the source to the current source folder. The output is
# rebuilt when tavo-asm, the source or any file it INCLUDEs changes (the
# assembler writes a depfile). The function adds a target that is part of
# ALL, named TARGET or else asm_<output path relative to the build root>
# with every character other than a letter, digit or '_' turned into '_'.
# Example, in examples/CMakeLists.txt:
#
#   tavo_assemble(upper.hex upper.asm FORMAT ihex DEFINES ACIA=$C000)
#   tavo_assemble(hello hello.asm FORMAT os9 TARGET hello_module)
#
# A test reaches the file through its path, e.g.
#   target_compile_definitions(my_test PRIVATE HELLO="${CMAKE_CURRENT_BINARY_DIR}/hello")
#   add_dependencies(my_test hello_module)
function(tavo_assemble output source)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "FORMAT;LISTING;TARGET" "DEFINES;INCLUDE_DIRS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavo_assemble: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_FORMAT)
    set(ARG_FORMAT ihex)
  endif()
  if(NOT ARG_FORMAT MATCHES "^(ihex|srec|bin|os9)$")
    message(FATAL_ERROR "tavo_assemble: FORMAT must be ihex, srec, bin or os9")
  endif()
  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})

  set(arguments -f ${ARG_FORMAT} -o ${output} -M ${output}.d)
  foreach(define IN LISTS ARG_DEFINES)
    list(APPEND arguments -D ${define})
  endforeach()
  foreach(folder IN LISTS ARG_INCLUDE_DIRS)
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND arguments -I ${folder})
  endforeach()
  set(outputs ${output})
  if(ARG_LISTING)
    cmake_path(ABSOLUTE_PATH ARG_LISTING BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND arguments -l ${ARG_LISTING})
    list(APPEND outputs ${ARG_LISTING})
  endif()

  foreach(file IN LISTS outputs)
    cmake_path(GET file PARENT_PATH folder)
    file(MAKE_DIRECTORY ${folder})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND tavo-asm ${arguments} ${source}
    DEPENDS tavo-asm ${source}
    DEPFILE ${output}.d
    COMMENT "Assembling ${source}"
    VERBATIM)

  if(NOT ARG_TARGET)
    cmake_path(RELATIVE_PATH output BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE relative)
    string(MAKE_C_IDENTIFIER "asm_${relative}" ARG_TARGET)
  endif()
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${outputs})
endfunction()
