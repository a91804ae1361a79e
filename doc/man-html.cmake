# SPDX-License-Identifier: MIT
# Writes a manual page as HTML, as groff makes it, less the time stamp it
# puts in, so that the same page always gives the same file.
#   cmake -DGROFF=groff -DINPUT=PAGE.1 -DOUTPUT=PAGE.html -P man-html.cmake
execute_process(
  COMMAND ${GROFF} -man -Thtml "${INPUT}"
  OUTPUT_VARIABLE html
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "groff failed on ${INPUT} (${status})")
endif()
string(REGEX REPLACE "<!-- CreationDate: [^\n]*-->\n" "" html "${html}")
file(WRITE "${OUTPUT}" "${html}")
