# Writes OUTPUT, a C++ file that holds the bytes of SOURCE as the reader's own
# help text (book/bound_book.h declares it).
file(SIZE "${SOURCE}" size)
if(size GREATER 1048576)
  message(FATAL_ERROR "${SOURCE} is larger than a help text may be (1 MiB)")
endif()
include("${CMAKE_CURRENT_LIST_DIR}/c_array.cmake")
bytes_as_c_array("${SOURCE}" bytes)
# The 0 at the end gives an empty file an array too; it is not part of the text.
file(WRITE "${OUTPUT}.new"
     "// Made by scripts/embed_help.cmake from ${SOURCE}.\n"
     "#include <cstddef>\n\n"
     "namespace tome {\n\n"
     "extern const char BuiltInHelpText[] = {\n    ${bytes}0};\n"
     "extern const std::size_t BuiltInHelpSize = sizeof BuiltInHelpText - 1;\n\n"
     "}  // namespace tome\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
