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

# The winget manifest set for this installer, on the schema version that
# the build names (CPACK_NAMETIDY_WINGET_SCHEMA): the version, installer
# and default locale manifests, in winget/ beside it. InstallerUrl is the
# cache variable NAMETIDY_INSTALLER_URL, @VERSION@ in it the version.
set(winget "${CPACK_PACKAGE_DIRECTORY}/winget")
file(REMOVE_RECURSE "${winget}")
file(SHA256 "${output}" SHA256)
string(TOUPPER "${SHA256}" SHA256)
set(VERSION "${CPACK_PACKAGE_VERSION}")
set(SCHEMA "${CPACK_NAMETIDY_WINGET_SCHEMA}")
set(IDENTIFIER "${CPACK_NAMETIDY_WINGET_ID}")
string(REPLACE "@VERSION@" "${VERSION}" URL "${CPACK_NAMETIDY_INSTALLER_URL}")
foreach(kind IN ITEMS version installer locale)
  set(name "${IDENTIFIER}.${kind}.yaml")
  if(kind STREQUAL "version")
    set(name "${IDENTIFIER}.yaml")
  elseif(kind STREQUAL "locale")
    set(name "${IDENTIFIER}.locale.en-US.yaml")
  endif()
  configure_file("${CPACK_NAMETIDY_WINGET_TEMPLATES}/${kind}.yaml.in" "${winget}/${name}" @ONLY
                 NEWLINE_STYLE UNIX)
endforeach()
message(STATUS "winget manifests (schema ${SCHEMA}): ${winget}")
