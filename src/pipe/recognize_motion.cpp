// CPipeBodyRecognize: the rigid motion (rotation or reflection, then translation) that carries
// the connection points and directions of a stored description onto a candidate's.
//
// Each segment of connection type 2 or 3 gives its connection point (the path point at the
// shrink distance from the connection end) and the direction from there into the pipe; every
// segment gives its reference direction. Side A is the stored description, side B the
// candidate, listed in the order of the matching. The linear part R is solved from three
// independent vectors (a triple of directions or chords, else a pair and its cross product,
// else one direction and a perpendicular), u R = v for each; the translation then takes A's
// first point onto B's, and every point and direction is checked.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "ormo/pipe.h"
#include "pipe/recognize_internal.h"

namespace ormo {

namespace {

using Vectors = std::vector<CVec3<double>>;

constexpr double kTripleTol = 1e-6;  // |det| of three raw vectors (mm^3 for chords)

CVec3<double> UnitOrZero(const CVec3<double>& v) {
  const double length = v.Length();
  return length < DBL_EPSILON ? CVec3<double>(0, 0, 0) : v * (1 / length);
}

double Determinant(const CVec3<double>& a, const CVec3<double>& b, const CVec3<double>& c) {
  return a * (b ^ c);
}

bool IsFiniteMatrix(const CMatrix3<double>& m) {
  for (double e : m.m)
    if (!std::isfinite(e)) return false;
  return true;
}

// The matrix whose columns are a, b, c.
CMatrix3<double> Columns(const CVec3<double>& a, const CVec3<double>& b, const CVec3<double>& c) {
  CMatrix3<double> m;
  const CVec3<double>* cols[3] = {&a, &b, &c};
  for (int j = 0; j < 3; ++j) {
    m(0, j) = cols[j]->x;
    m(1, j) = cols[j]->y;
    m(2, j) = cols[j]->z;
  }
  return m;
}

// Three vectors of U and their partners of V that fix the linear map: a triple that spans
// space (tested on the raw vectors), else a pair that is not parallel with its cross product,
// else U[0] with a perpendicular. False when the triple determinants of the two sides differ
// or no vector is long enough.
bool ChooseBasis(const Vectors& u, const Vectors& v, const Vectors& ur, const Vectors& vr,
                 CVec3<double> a[3], CVec3<double> b[3]) {
  const size_t n = u.size();
  bool fixed = false;
  // Every triple's determinant is compared, also after the first independent one is found.
  for (size_t k = 0; k < n; ++k) {
    const double dA = Determinant(ur[k], ur[(k + 1) % n], ur[(k + 2) % n]);
    const double dB = Determinant(vr[k], vr[(k + 1) % n], vr[(k + 2) % n]);
    if (!(std::fabs(std::fabs(dA) - std::fabs(dB)) <= kTripleTol)) return false;
    if (!fixed && std::fabs(dA) > kTripleTol) {
      for (int i = 0; i < 3; ++i) {
        a[i] = u[(k + i) % n];
        b[i] = v[(k + i) % n];
      }
      fixed = true;
    }
  }
  if (fixed) return true;
  const double squareTol = g_DistEpsilon * g_DistEpsilon;
  for (size_t k = 0; k < n; ++k) {
    const CVec3<double>& u0 = u[k];
    const CVec3<double>& u1 = u[(k + 1) % n];
    if ((u0 ^ u1).SquareLength() > squareTol) {
      const CVec3<double>& v0 = v[k];
      const CVec3<double>& v1 = v[(k + 1) % n];
      a[0] = u0, a[1] = u1, a[2] = u0 ^ u1;
      b[0] = v0, b[1] = v1, b[2] = v0 ^ v1;
      return true;
    }
  }
  // One direction: a perpendicular from its first component that is not small, taken the same
  // way on both sides.
  const CVec3<double>& x = u[0];
  const CVec3<double>& y = v[0];
  CVec3<double> p, q;
  if (std::fabs(x.x) > g_DistEpsilon) {
    p = {x.y, -x.x, 0}, q = {y.y, -y.x, 0};
  } else if (std::fabs(x.y) > g_DistEpsilon) {
    p = {-x.y, x.x, 0}, q = {-y.y, y.x, 0};
  } else if (std::fabs(x.z) > g_DistEpsilon) {
    p = {0, -x.z, x.y}, q = {0, -y.z, y.y};
  } else {
    return false;
  }
  a[0] = x, a[1] = p, a[2] = x ^ p;
  b[0] = y, b[1] = q, b[2] = y ^ q;
  return true;
}

}  // namespace

ConnectionEnd ConnectionEndOf(const CPipeConstructParam& s) {
  ConnectionEnd end;
  end.refDir = s.m_refDir;
  if (s.m_connectType != 2 && s.m_connectType != 3) return end;
  const bool atStart = s.m_connectType == 2;
  const double t =
      atStart ? s.m_pPath->StartT() + s.m_shrinkDis : s.m_pPath->EndT() - s.m_shrinkDis;
  const CVec3<double> d = s.m_pPath->GetFirstDer(t);
  end.hasPoint = true;
  end.point = s.m_pPath->GetPoint(t);
  end.rawDir = atStart ? d : d * -1.0;
  end.unitDir = UnitOrZero(end.rawDir);
  return end;
}

void AppendConnectionEnd(const ConnectionEnd& end, Vectors& points, Vectors& unitDirs,
                         Vectors& rawDirs) {
  if (end.hasPoint) {
    points.push_back(end.point);
    unitDirs.push_back(end.unitDir);
    rawDirs.push_back(end.rawDir);
  }
  unitDirs.push_back(end.refDir);
  rawDirs.push_back(end.refDir);
}

void CPipeBodyRecognize::GetStartPtsAndStartDerPts(const Description& stored,
                                                   const Description& candidate,
                                                   const Matching& matching, Vectors& pointsA,
                                                   Vectors& pointsB, Vectors& unitDirsA,
                                                   Vectors& unitDirsB, Vectors& rawDirsA,
                                                   Vectors& rawDirsB) {
  for (Vectors* list : {&pointsA, &pointsB, &unitDirsA, &unitDirsB, &rawDirsA, &rawDirsB})
    list->clear();
  for (const auto& [i, j] : matching) {
    if (i >= stored.size() || j >= candidate.size()) continue;
    AppendConnectionEnd(ConnectionEndOf(*stored[i]), pointsA, unitDirsA, rawDirsA);
    AppendConnectionEnd(ConnectionEndOf(*candidate[j]), pointsB, unitDirsB, rawDirsB);
  }
}

bool CPipeBodyRecognize::IsSameDistanceAndAngle(const Vectors& pointsA, const Vectors& pointsB,
                                                const Vectors& dirsA, const Vectors& dirsB) {
  if (pointsA.size() != pointsB.size() || dirsA.size() != dirsB.size()) return false;
  // Squared chord lengths and dot products of consecutive chords, as they stand.
  const size_t n = pointsA.size();
  for (size_t k = 0; k < n; ++k) {
    const CVec3<double> chordA = pointsA[k] - pointsA[(k + 1) % n];
    const CVec3<double> chordB = pointsB[k] - pointsB[(k + 1) % n];
    const CVec3<double> nextA = pointsA[(k + 1) % n] - pointsA[(k + 2) % n];
    const CVec3<double> nextB = pointsB[(k + 1) % n] - pointsB[(k + 2) % n];
    if (!(std::fabs(chordA.SquareLength() - chordB.SquareLength()) <= g_DistEpsilon)) return false;
    if (!(std::fabs(chordA * nextA - chordB * nextB) <= g_DistEpsilon)) return false;
  }
  const size_t m = dirsA.size();
  for (size_t k = 0; k < m; ++k)
    if (!(std::fabs(dirsA[k] * dirsA[(k + 1) % m] - dirsB[k] * dirsB[(k + 1) % m]) <=
          g_DistEpsilon))
      return false;
  return true;
}

void CPipeBodyRecognize::GetAllNeedComparedVecs(const Vectors& pointsA, const Vectors& pointsB,
                                                const Vectors& unitDirsA, const Vectors& unitDirsB,
                                                const Vectors& rawDirsA, const Vectors& rawDirsB,
                                                Vectors& unitA, Vectors& unitB, Vectors& rawA,
                                                Vectors& rawB) {
  for (Vectors* list : {&unitA, &unitB, &rawA, &rawB}) list->clear();
  const double squareTol = g_DistEpsilon * g_DistEpsilon;
  const size_t n = std::min(pointsA.size(), pointsB.size());
  for (size_t k = 0; k < n; ++k) {
    const CVec3<double> chordA = pointsA[k] - pointsA[(k + 1) % n];
    if (chordA.SquareLength() <= squareTol) continue;
    const CVec3<double> chordB = pointsB[k] - pointsB[(k + 1) % n];
    rawA.push_back(chordA);
    rawB.push_back(chordB);
    unitA.push_back(UnitOrZero(chordA));
    unitB.push_back(UnitOrZero(chordB));
  }
  const size_t m = std::min({unitDirsA.size(), unitDirsB.size(), rawDirsA.size(), rawDirsB.size()});
  for (size_t k = 0; k < m; ++k) {
    if (unitDirsA[k].SquareLength() <= squareTol) continue;
    unitA.push_back(unitDirsA[k]);
    unitB.push_back(unitDirsB[k]);
    rawA.push_back(rawDirsA[k]);
    rawB.push_back(rawDirsB[k]);
  }
}

bool CPipeBodyRecognize::CanGetRotateMatrix(const Vectors& unitA, const Vectors& unitB,
                                            const Vectors& rawA, const Vectors& rawB,
                                            CMatrix3<double>& rotation) {
  // No vector fixes no map.
  const size_t n = unitA.size();
  if (n == 0 || unitB.size() != n || rawA.size() != n || rawB.size() != n) return false;
  CVec3<double> a[3], b[3];
  if (!ChooseBasis(unitA, unitB, rawA, rawB, a, b)) return false;
  // Column vectors: MB = R^T MA, so R = (MB MA^-1)^T. The inverse does not test for a singular
  // MA; a basis that spans nothing is rejected here rather than giving entries that are not
  // finite.
  CMatrix3<double> inverse = Columns(a[0], a[1], a[2]);
  const double det = Determinant(a[0], a[1], a[2]);
  if (det == 0 || !std::isfinite(det)) return false;
  CMatrix3Inverse(inverse);
  CMatrix3<double> product = Columns(b[0], b[1], b[2]);
  CMatrix3Multiply(product, inverse);
  CMatrix3<double> r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r(i, j) = product(j, i);
  if (!IsFiniteMatrix(r)) return false;
  // Unit rows only: orthogonality and the sign of the determinant are left open, so that a
  // mirror image is recognised.
  for (int i = 0; i < 3; ++i) {
    const double square = r(i, 0) * r(i, 0) + r(i, 1) * r(i, 1) + r(i, 2) * r(i, 2);
    if (!DoubleIsEqual(square, 1.0, g_DistEpsilon)) return false;
  }
  rotation = r;
  return true;
}

bool CPipeBodyRecognize::CalMatrix(CMatrix4<double>& matrix, const Description& stored,
                                   const Description& candidate, const Matching& matching) {
  if (stored.size() != candidate.size()) return false;
  MatchLists lists;
  GetStartPtsAndStartDerPts(stored, candidate, matching, lists.pointsA, lists.pointsB,
                            lists.unitDirsA, lists.unitDirsB, lists.rawDirsA, lists.rawDirsB);
  return CalMatrix(matrix, lists);
}

bool CPipeBodyRecognize::CalMatrix(CMatrix4<double>& matrix, MatchLists& lists) {
  const Vectors &pointsA = lists.pointsA, &pointsB = lists.pointsB;
  const Vectors &unitDirsA = lists.unitDirsA, &unitDirsB = lists.unitDirsB;
  if (pointsA.size() != pointsB.size() || unitDirsA.size() != unitDirsB.size() ||
      unitDirsA.size() != lists.rawDirsA.size())
    return false;
  // The translation takes the first point of A onto that of B: no point, no motion.
  if (pointsA.empty()) return false;
  if (!IsSameDistanceAndAngle(pointsA, pointsB, unitDirsA, unitDirsB)) return false;

  Vectors &unitA = lists.unitA, &unitB = lists.unitB, &rawA = lists.rawA, &rawB = lists.rawB;
  GetAllNeedComparedVecs(pointsA, pointsB, unitDirsA, unitDirsB, lists.rawDirsA, lists.rawDirsB,
                         unitA, unitB, rawA, rawB);
  CMatrix3<double> r;
  if (!CanGetRotateMatrix(unitA, unitB, rawA, rawB, r)) return false;

  CMatrix4<double> linear;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) linear(i, j) = r(i, j);
  CVec3<double> moved;
  CVec3TransformByMatrix4(moved, pointsA[0], linear);
  const CVec3<double> t = pointsB[0] - moved;
  CMatrix4<double> motion = linear;
  motion(3, 0) = t.x, motion(3, 1) = t.y, motion(3, 2) = t.z;

  const double squareTol = g_DistEpsilon * g_DistEpsilon;
  for (size_t k = 0; k < pointsA.size(); ++k) {
    CVec3TransformByMatrix4(moved, pointsA[k], motion);
    if (!((moved - pointsB[k]).SquareLength() <= squareTol)) return false;
  }
  for (size_t k = 0; k < unitDirsA.size(); ++k)
    if (!((linear.TransformVector(unitDirsA[k]) - unitDirsB[k]).SquareLength() <= squareTol))
      return false;
  matrix = motion;
  return true;
}

}  // namespace ormo
