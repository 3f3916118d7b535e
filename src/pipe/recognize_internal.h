#pragma once

// The recognition of stored fittings, inside: what one segment contributes to the lists that
// the rigid motion of a matching is solved from. The search works these out once per pair of
// descriptions and only reorders them per matching.
//
// Files:
//   pipe_recognize.cpp      CPipeBodyRecognize: the registry and the bodies of stored fittings
//   recognize_matching.cpp  the matchings (generated lazily) and the per-segment tests
//   recognize_motion.cpp    the connection points and directions, the linear map, the motion

#include <vector>

#include "ormo/kernel/value_types.h"
#include "ormo/pipe.h"

namespace ormo {

// The lists of one matching: those of GetStartPtsAndStartDerPts (side A stored, side B the
// candidate) and those of GetAllNeedComparedVecs.
struct CPipeBodyRecognize::MatchLists {
  std::vector<CVec3<double>> pointsA, pointsB, unitDirsA, unitDirsB, rawDirsA, rawDirsB;
  std::vector<CVec3<double>> unitA, unitB, rawA, rawB;
  void ClearMatching() {
    for (auto* list : {&pointsA, &pointsB, &unitDirsA, &unitDirsB, &rawDirsA, &rawDirsB})
      list->clear();
  }
};

// A segment's connection point and the direction from it into the pipe (types 2 and 3 only),
// and its reference direction.
struct ConnectionEnd {
  bool hasPoint = false;
  CVec3<double> point;
  CVec3<double> unitDir;  // the zero vector when the derivative vanishes
  CVec3<double> rawDir;   // the path's derivative there, turned inwards at the end
  CVec3<double> refDir;
};

ConnectionEnd ConnectionEndOf(const CPipeConstructParam& s);

// Appends the end to the lists in the order GetStartPtsAndStartDerPts gives: the point and the
// inward direction when there is one, then the reference direction.
void AppendConnectionEnd(const ConnectionEnd& end, std::vector<CVec3<double>>& points,
                         std::vector<CVec3<double>>& unitDirs, std::vector<CVec3<double>>& rawDirs);

}  // namespace ormo
