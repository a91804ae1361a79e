# SPDX-License-Identifier: MIT
# Installs the file managers' actions (see CMakeLists.txt beside this
# file), each made from its template with the paths of this install's
# prefix, which is the package's (/usr) when CPack stages one. file(INSTALL)
# honours DESTDIR and adds each file to the install's manifest.
set(FOLDER_ACTION "${CMAKE_INSTALL_PREFIX}/${nametidy_libexecdir}/nametidy/folder-action")
set(NAMETIDY_HERE "${CMAKE_INSTALL_PREFIX}/${nametidy_bindir}/nametidy-here")
list(LENGTH nametidy_made count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET nametidy_made ${i} file)
  math(EXPR j "${i} + 1")
  list(GET nametidy_made ${j} folder)
  configure_file("${nametidy_templates}/${file}" "${nametidy_templates}/../installed/${file}" @ONLY)
  if(file STREQUAL "folder-action")
    set(type PROGRAM)
  else()
    set(type FILE)
  endif()
  file(INSTALL "${nametidy_templates}/../installed/${file}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${folder}"
       TYPE ${type})
endforeach()
