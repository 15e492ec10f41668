# Compiles the terminfo SOURCE with tic and writes OUTPUT, a C++ file that holds
# the source itself, which the reader reads, and the compiled entry and its
# place in a terminfo folder (as this ncurses lays folders out), which curses
# reads in the tests.
find_program(TIC tic REQUIRED)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${TIC}" -o "${WORK}" "${SOURCE}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "tic could not compile ${SOURCE}")
endif()
file(GLOB_RECURSE entries RELATIVE "${WORK}" "${WORK}/*")
list(LENGTH entries count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${SOURCE} must describe one terminal, not ${count}")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/c_array.cmake")
bytes_as_c_array("${WORK}/${entries}" bytes)
bytes_as_c_array("${SOURCE}" source)
file(WRITE "${OUTPUT}.new"
     "// Made by scripts/embed_terminfo.cmake from ${SOURCE}.\n"
     "#include \"platform/terminal/builtin_terminfo.h\"\n\n"
     "namespace tome {\n\n"
     "const unsigned char BuiltInTerminfoSource[] = {\n    ${source}0x00};\n"
     "const char BuiltInTerminfoPath[] = \"${entries}\";\n"
     "const unsigned char BuiltInTerminfoEntry[] = {\n    ${bytes}};\n"
     "const std::size_t BuiltInTerminfoSize = sizeof BuiltInTerminfoEntry;\n\n"
     "}  // namespace tome\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
