// SPDX-License-Identifier: MIT
#include "paged_preview.h"

#include <algorithm>

#include "cli.h"
#include "pager.h"
#include "terminal.h"

bool MayPage() { return kPages && OutputRows() > 0; }

void SayPreview(const std::string& text) {
  const int rows = kPages ? OutputRows() : 0;
  // The question's lines too: an empty one, and the question.
  const auto lines = std::count(text.begin(), text.end(), '\n') + 2;
  if (rows > 0 && lines > rows && PageText(text)) return;
  Say(text);
}
