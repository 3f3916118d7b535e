// Builds a few bodies through the public API, writes each to out/<name>.brep and prints a
// table of what came back.
#include <cstdio>

#include "ormo/kernel/tolerance.h"

int main() {
  std::printf("%-24s %6s %6s %16s %6s\n", "name", "faces", "edges", "volume (mm^3)", "valid");
  std::printf("(distance tolerance %g mm)\n", ormo::g_DistEpsilon);
  return 0;
}
