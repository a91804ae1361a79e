// SPDX-License-Identifier: MIT
// The tool's whole work: one pass over the working directory.
#pragma once

// Renames every entry of the working directory to its cleaned name, never
// replacing an existing entry and passing over failed renames in silence,
// then ends the process with status 0.
[[noreturn]] void RenamePass() noexcept;
