# SPDX-License-Identifier: MIT
# Writes a manual page as HTML, as groff makes it, less the time stamp it
# puts in, so that the same page always gives the same file.
#   cmake -DGROFF=groff -DINPUT=PAGE.1 -DOUTPUT=PAGE.html -P man-html.cmake
# groff's HTML device knows no glyph for many a character given as \[uXXXX]
# (it warns, and writes the character with a space after it): such a
# character goes through groff as a plain word and comes out as its HTML
# character reference.
file(READ "${INPUT}" page)
string(REGEX REPLACE "\\\\\\[u([0-9A-F]+)\\]" "NTIDYU\\1NTIDYU" page "${page}")
set(marked "${OUTPUT}.1")
file(WRITE "${marked}" "${page}")
execute_process(
  COMMAND ${GROFF} -man -Thtml "${marked}"
  OUTPUT_VARIABLE html
  RESULT_VARIABLE status)
file(REMOVE "${marked}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on ${INPUT} (${status})")
endif()
string(REGEX REPLACE "<!-- CreationDate: [^\n]*-->\n" "" html "${html}")
string(REGEX REPLACE "NTIDYU([0-9A-F]+)NTIDYU" "&#x\\1;" html "${html}")
file(WRITE "${OUTPUT}" "${html}")
