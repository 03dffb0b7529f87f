#pragma once
// The plain form of a marked-up text, for the one-line hint and the console's
// output files: colour and font tags removed, line ends dropped, tabs as one
// blank, "|" line breaks kept.

#include "core/String.h"

// The text without its markup; the empty text for a text the tokenizer cannot cut.
String StripTextTags(const String& text);
