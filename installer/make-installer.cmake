# SPDX-License-Identifier: MIT
# CPack's External generator runs this (cpack --preset installer) with the
# install tree staged in CPACK_TEMPORARY_DIRECTORY: makensis makes the
# installer from it, beside the ZIP.
find_program(MAKENSIS makensis REQUIRED)
set(output "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-setup.exe")
# What Installed apps shows as the size, in KiB.
file(GLOB_RECURSE staged "${CPACK_TEMPORARY_DIRECTORY}/*")
set(bytes 0)
foreach(file IN LISTS staged "${CPACK_NAMETIDY_TOOLS}/nametidy-path.exe")
  file(SIZE "${file}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
math(EXPR size_kb "(${bytes} + 1023) / 1024")
execute_process(
  COMMAND ${MAKENSIS} -V2 -DSTAGE=${CPACK_TEMPORARY_DIRECTORY} -DTOOLS=${CPACK_NAMETIDY_TOOLS}
          -DSIZE_KB=${size_kb} -DOUTFILE=${output} ${CPACK_NAMETIDY_NSI}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "makensis failed (${status})")
endif()
message(STATUS "Installer: ${output}")
