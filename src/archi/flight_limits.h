#pragma once

// Limits shared by the straight and the spiral stair flights.

namespace ormo {

// The most treads a flight is built with: a rise of more treads is refused rather than laid
// out (a quotient of a huge height by a small riser would otherwise allocate without bound).
// Ten thousand 1 mm risers are a 10 m flight, far beyond any real stair.
constexpr double kMaxFlightTreads = 10000;

}  // namespace ormo
