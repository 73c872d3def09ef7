# Writes the machine-readable Debian copyright file around the licence text
# of the source tree, so that the licence is kept in one place.
# Usage: cmake -DLICENSE=LICENSE -DOUTPUT=copyright -DHOMEPAGE=url -P debian_copyright.cmake
# Empty lines are paragraph breaks: list commands must keep them.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${LICENSE}" lines)
# The text of the licence starts after its title and copyright line.
list(FIND lines "Permission is hereby granted, free of charge, to any person obtaining a copy" start)
list(SUBLIST lines ${start} -1 body)
set(text "")
foreach(line IN LISTS body)
  if(line STREQUAL "")
    string(APPEND text " .\n")
  else()
    string(APPEND text " ${line}\n")
  endif()
endforeach()
list(FILTER lines INCLUDE REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" holder "${lines}")
file(WRITE "${OUTPUT}"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: dpx508-settings
Source: ${HOMEPAGE}

Files: *
Copyright: ${holder}
License: Expat
${text}")
