#pragma once
// The program's arguments as one command-line text for the game's parameter list.

#include "core/String.h"

// Joins the arguments after the program name with blanks, quoting those that hold blanks. An
// option ("-name") followed by a separate value ("-loadlevel demo") is written as "-name:value",
// the form the parameter list reads as a value.
String BuildCommandLine(int argc, const char* const* argv);
