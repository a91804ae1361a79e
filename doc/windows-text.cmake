# SPDX-License-Identifier: MIT
# Writes a text file for Windows from its source here: @PROJECT_VERSION@
# filled in, CRLF line ends, and a BOM, by which Notepad and its kin know
# UTF-8 on any code page.
#   cmake -DINPUT=FILE.in -DOUTPUT=FILE -DVERSION=X.Y.Z -P windows-text.cmake
file(READ "${INPUT}" text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUTPUT}" "${bom}${text}")
