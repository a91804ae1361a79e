// nametidy: tidies the names of the entries in the working directory. It
// reads no arguments, no environment and no settings, and prints nothing.
#include "rename_pass.h"

int main() { RenamePass(); }
