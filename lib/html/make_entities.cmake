# Writes the table of HTML's named character references (OUT, a C++ source)
# from their list (IN, entities.txt): one entry a name, sorted by name. The
# ";" that ends most names is a list separator to CMake: it is read as ":",
# which sorts as ";" does among letters and digits.
cmake_minimum_required(VERSION 3.25)
file(READ ${IN} content)
string(REPLACE ";" ":" content "${content}")
string(REPLACE "\n" ";" lines "${content}")
list(FILTER lines INCLUDE REGEX "^[A-Za-z]")
list(SORT lines)
list(LENGTH lines count)
set(table "")
foreach(line IN LISTS lines)
  string(REPLACE " " ";" fields "${line}")
  list(LENGTH fields n)
  list(GET fields 0 name)
  string(REPLACE ":" ";" name "${name}")
  list(GET fields 1 first)
  set(second 0)
  if(n GREATER 2)
    list(GET fields 2 second)
  endif()
  string(APPEND table "    {\"${name}\", 0x${first}, 0x${second}},\n")
endforeach()
file(WRITE ${OUT}.new
  "// The named character references of HTML, made by make_entities.cmake\n"
  "// from entities.txt when the library is built: edit the list, not this file.\n"
  "#include \"html/html_private.h\"\n\n"
  "const HtmlEntity HtmlEntities[] = {\n${table}};\n"
  "const int HtmlEntityCount = ${count};\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
