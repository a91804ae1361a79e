# SPDX-License-Identifier: MIT
# Removes what `cmake --install` wrote, as the record that the install's
# last rule writes lists it (its manifest, DESTDIR included): each file,
# then the folders that are nametidy's own (share/doc/nametidy) once they
# are empty. A folder that other programs share (bin, share/man/man1, the
# completions) stays, and so does anything the install did not write.
#   cmake -DRECORD=build/install/installed.txt -P cmake/uninstall.cmake
# (the uninstall target of a build tree runs it: cmake --build build/install
# --target uninstall).
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "nothing to uninstall: ${RECORD} is missing (nothing was installed from this build tree)")
endif()
file(STRINGS "${RECORD}" installed)
set(own_folders "")
foreach(file IN LISTS installed)
  set(path "${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "cannot remove ${path}")
    endif()
    message(STATUS "Removed: ${path}")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folder_name "${folder}" NAME)
  if(folder_name STREQUAL "nametidy")
    list(APPEND own_folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES own_folders)
foreach(folder IN LISTS own_folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND left STREQUAL "")
    file(REMOVE_RECURSE "${folder}")  # empty: nothing but the folder goes
    message(STATUS "Removed: ${folder}")
  elseif(IS_DIRECTORY "${folder}")
    message(STATUS "Kept, not empty: ${folder}")
  endif()
endforeach()
