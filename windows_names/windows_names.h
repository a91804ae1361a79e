// SPDX-License-Identifier: MIT
// Windows' rules for the name of one entry of a directory: which names the
// Win32 calls take as that entry, and which they turn into another entry, a
// path, or a device. Pure functions on the name as Windows decodes it
// (UTF-16), so that both programs decide alike and the rules are tested on
// every platform.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Why a name is not one entry of the working directory to Win32.
enum class NameFault : std::uint8_t {
  kNone,
  kEmpty,                  // nothing at all
  kDotName,                // "." or "..", the directory itself or its parent
  kReservedCharacter,      // \ / : * ? " < > |: a path, a drive, a stream, a pattern
  kControlCharacter,       // below U+0020
  kEndsInSpace,            // Win32 drops it, and names another entry
  kEndsInDot,              // likewise
  kDeviceName,             // CON, NUL, COM1, ... alone or with an extension
  kUndecodable,            // bytes that the code page cannot turn into a name
  kUnderscoreInCharacter,  // a character whose second byte is '_' (below)
};

// The first fault of `name` in the order above (a reserved or control
// character is found before a trailing space or dot), or kNone.
//
// Device names are CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, COM and
// LPT followed by a superscript one, two or three, CONIN$ and CONOUT$, in
// any case, alone or followed by spaces, a dot and anything. COM0 and LPT0
// are in Microsoft's list but can be made on Windows 10: they count as
// devices, since a refused rename only keeps a name, while a rename onto a
// device would lose the file into it.
NameFault FindNameFault(std::u16string_view name) noexcept;

// The reserved or control character that makes FindNameFault say so, or 0.
char16_t FirstForbiddenCharacter(std::u16string_view name) noexcept;

// `name` without the trailing spaces and dots that Win32 drops from a name
// it is given. Works on the bytes of any ANSI code page too: a space or a
// dot is never part of a multi-byte character in UTF-8, nor a trail byte in
// the double-byte code pages 932, 936, 949 and 950 (those start at 0x40).
template <typename Char>
constexpr std::basic_string_view<Char> WithoutTrailingSpacesAndDots(
    std::basic_string_view<Char> name) noexcept {
  while (!name.empty() && (name.back() == Char(' ') || name.back() == Char('.')))
    name.remove_suffix(1);
  return name;
}

// What keeps Windows from renaming an entry as asked, and which of the two
// names has the fault.
struct RenameFault {
  NameFault fault = NameFault::kNone;
  bool in_new_name = false;
  char16_t character = 0;  // kReservedCharacter and kControlCharacter: which
  explicit operator bool() const noexcept { return fault != NameFault::kNone; }
};

// The fault of a rename from `old_name`, the name as listed, to `new_name`,
// as it will be stored (WithoutTrailingSpacesAndDots): the old name must
// name its entry, and the new one must be a name of an entry of this
// directory. The old name is judged first.
RenameFault FindRenameFault(std::u16string_view old_name, std::u16string_view new_name) noexcept;

// Decodes `bytes` of an ANSI code page into `wide`, which has room for a
// unit a byte: the number of units, or -1 where they cannot be decoded.
using AnsiDecoder = int (*)(std::string_view bytes, std::span<char16_t> wide);

// FindRenameFault on names of at most 255 bytes as `decode` reads them, the
// way the byte-string calls read them: the old name as listed, the new one
// as it will be stored. Allocates nothing.
//
// The cleaning works on bytes, and so does a rename. In a double-byte code
// page (932, 936, 949, 950) the byte of '_' is also the second byte of some
// characters (U+FF3C is 81 5F in 932): the cleaning would turn it into a
// space, or strip it with "_bpm", and break the character. A rename is
// refused where the old name has such a character (kUnderscoreInCharacter,
// found as a byte 0x5F that does not decode to '_'). The tags' other bytes
// never stand inside a character: they are ASCII, begin with '-' (never a
// second byte) and end before a dot.
RenameFault FindRenameFault(std::string_view old_name, std::string_view new_name,
                            AnsiDecoder decode) noexcept;

#ifdef _WIN32
// The decoder of the byte-string calls: MultiByteToWideChar with CP_ACP
// (WideFromAnsi, windows_text.h).
int DecodeAnsiCodePage(std::string_view bytes, std::span<char16_t> wide) noexcept;
#endif
