/*
 * Turns a row of cross sections along a ditch into the ditch body for one piece of ground. The row
 * is squared at its ends, lengthened beyond them and thinned of in-line sections, in that order
 * and in place, then lofted into a prism that is intersected with the ground piece swept
 * downwards. Rows and pieces that do not suit a loft, and intersections that give no valid body,
 * go to a fallback that works from the ground piece and the ditch values alone.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"

namespace ormo {

namespace {

// The length of the vector between two corners.
double CornerDistance(const DitchSectionRecord& r, int a, int b) {
  return (r.corners[a] - r.corners[b]).Length();
}

// Releases a body that was not accepted and returns null.
CBody* Reject(CBody*& body) {
  ReleaseAndForget(body);
  return nullptr;
}

}  // namespace

CBody* DitchPiece::BuildDitchFromSections(DitchSectionRow& row, CBrepBody* piece) {
  const DitchValues& v = m_values;
  // The range from begin + 1 to end - 1 below needs at least two sections; with fewer it would run
  // backwards.
  if (row.size() < 2 || !piece || piece->IsEmpty()) return nullptr;
  if (piece->FaceCount() == 1) {
    GArchiBodyBuilder fresh(true);
    return fresh.CreateDitchByEachFace(piece, v.start, v.end, v.depth, v.coreWidth, v.topMargin,
                                       v.bottomMargin, v.tolerance);
  }
  // A row of two sections says nothing about the ground between them, and an unclean section
  // inside the row would be lofted as if it spanned the strip.
  const bool uncleanInside = std::any_of(row.begin() + 1, row.end() - 1,
                                         [](const DitchSectionRecord& r) { return !r.split; });
  if (row.size() == 2 || uncleanInside || !SectionsUsable(row, piece)) return FallbackDitch(piece);

  // The extension copies the end sections, so they must be squared first. Each original end then
  // lies in line between its copy and its inner neighbour, and the last step removes it again.
  SquareEndSections(row);
  ExtendEndSections(row);
  DropCollinearSections(row);

  CBrepBody* loft = BuildBodyFromSectionRecords(row);
  ScopeGuard releaseLoft([&] { ReleaseObject(loft); });
  CBrepBody* sweep = nullptr;
  ScopeGuard releaseSweep([&] { ReleaseObject(sweep); });
  {
    GArchiBodyBuilder fresh(true);
    // The ground piece swept from just above itself to well below the ditch bottom: the loft
    // keeps only what lies under the ground and inside its plan.
    sweep = fresh.TranslateShellBody(piece, {0, 0, 1}, {0, 0, -3 * v.depth});
  }
  // A missing loft or sweep ends like a failed intersection, with a null result and the fallback.
  // The guards release both operands on either way out.
  CBody* result = loft && sweep ? m_op.Intersect(loft, sweep, nullptr) : nullptr;
  if (result && !result->IsEmpty() && result->IsStrictlyValid()) return result;
  Reject(result);
  return FallbackDitch(piece);
}

// Planar ground is offset, other ground extruded. A result that is not strictly valid is released,
// and the ditch is built face by face instead; that last result is returned without a validity
// check here.
CBody* DitchPiece::FallbackDitch(CBrepBody* piece) {
  const DitchValues& v = m_values;
  if (!piece) return nullptr;
  CBody* result = nullptr;
  {
    GArchiBodyBuilder fresh(true);
    result = piece->AllPlanes()
                 ? fresh.CreateDitchBodyByOffset(piece, v.start, v.end, v.depth, v.coreWidth,
                                                 v.topMargin, v.bottomMargin)
                 : fresh.CreateDitchBodyByExtrude(piece, v.start, v.end, v.depth, v.coreWidth,
                                                  v.topMargin, v.bottomMargin);
  }
  if (result && result->IsStrictlyValid()) return result;
  Reject(result);
  GArchiBodyBuilder fresh(true);
  return fresh.CreateDitchByEachFace(piece, v.start, v.end, v.depth, v.coreWidth, v.topMargin,
                                     v.bottomMargin, v.tolerance);
}

bool DitchPiece::SectionsUsable(const DitchSectionRow& row, CBrepBody* piece) const {
  if (!piece->AllPlanes() || AnySectionsOverlap(row)) return false;
  std::vector<CBrepBody*> pieces;
  ScopeGuard releasePieces([&] { ReleaseAll(pieces); });
  CBrepBody::DecomposedIntoConnectedBodys(piece, pieces);
  if (pieces.size() >= 2) return false;
  // Sections closer than 10 mm along the ditch make slivers of the loft.
  double closest = std::numeric_limits<double>::infinity();
  // Only neighbours in the row are compared: positions 0, 4000 and 4006 along the ditch give 6,
  // and the row is refused.
  for (size_t i = 0; i + 1 < row.size(); ++i)
    closest = std::min(closest, std::fabs(m_values.Along(row[i].frame.origin) -
                                          m_values.Along(row[i + 1].frame.origin)));
  return closest >= 10.0;
}

// Tests every pair, not just neighbours, because sections further apart in the row can cross as
// well. A row of 4 takes up to 6 tests.
bool DitchPiece::AnySectionsOverlap(const DitchSectionRow& row) {
  for (size_t i = 0; i < row.size(); ++i)
    for (size_t j = i + 1; j < row.size(); ++j)
      if (SectionOutlinesOverlap(row[i], row[j])) return true;
  return false;
}

bool DitchPiece::SquareEndSections(DitchSectionRow& row) const {
  if (row.size() < 3) return false;
  AlignSectionTo(row.front(), row[1]);
  AlignSectionTo(row.back(), row[row.size() - 2]);
  row.front().split = true;
  row.back().split = true;
  return true;
}

// Turns a about its own origin until its X axis is that of b. With a.X = (1, 0, 0) and b.X = (0.8,
// 0.6, 0), Y becomes (0, 0, 1), Z (0.6, -0.8, 0) and X (0.8, 0.6, 0).
void DitchPiece::AlignSectionTo(DitchSectionRecord& a, const DitchSectionRecord& b) const {
  // Parallel and opposite X axes both count as aligned and leave a untouched, corners included.
  // Their cross product would be close to zero and give no direction for Y.
  if (DoubleIsEqual(std::fabs(1 - std::fabs(a.frame.X * b.frame.X)), 0.0, g_DistEpsilon)) return;
  CVec3<double> Y = a.frame.X ^ b.frame.X;
  CVec3Normalize(Y, DBL_EPSILON);
  if (Y.z < 0) Y = -Y;
  CVec3<double> Z = b.frame.X ^ Y;
  CVec3Normalize(Z, DBL_EPSILON);
  CVec3<double> X = Y ^ Z;
  CVec3Normalize(X, DBL_EPSILON);
  a.frame.X = X;
  a.frame.Y = Y;
  a.frame.Z = Z;
  const double top = CornerDistance(b, 0, 1);
  const double bottom = CornerDistance(b, 2, 3);
  const double depth = m_values.depth;
  // The widths come from b, centred on a's origin: top 3000, bottom 1000 and depth 2000 give
  // (1500, 0), (-1500, 0), (-500, -2000) and (500, -2000), counter-clockwise as the loft expects.
  a.corners[0] = {top / 2, 0};
  a.corners[1] = {-top / 2, 0};
  a.corners[2] = {-bottom / 2, -depth};
  a.corners[3] = {bottom / 2, -depth};
}

void DitchPiece::ExtendEndSections(DitchSectionRow& row) const {
  const DitchValues& v = m_values;
  if (row.size() < 2) return;
  const double span =
      std::fabs(v.Along(row.back().frame.origin) - v.Along(row.front().frame.origin));
  // The floor of 3000 holds up to a span of 30000; a span of 50000 gives 5000.
  const double ext = std::max(3000.0, 0.1 * span);
  const double centreZ = v.box.Center().z;
  // A copy of `end` moved away from `inner`: past the segment's end point by half the segment
  // when that point lies on the ground, else by ext.
  auto beyond = [&](const DitchSectionRecord& end, const DitchSectionRecord& inner,
                    const CVec2<double>& point) {
    CVec3<double> away = end.frame.origin - inner.frame.origin;
    CVec3Normalize(away, DBL_EPSILON);
    double distance = ext;
    // Taking the box's own centre height leaves the test to the plan position. A section 1000 from
    // the end point of a 20000 long segment moves by 1000 + 10000.
    if (v.box.Contains({point.x, point.y, centreZ}, DBL_EPSILON))
      distance =
          std::fabs(v.Along(end.frame.origin) - v.Along({point.x, point.y, 0})) + v.length / 2;
    DitchSectionRecord copy = end;
    copy.frame.origin += away * distance;
    return copy;
  };
  // Both copies are made before the row grows, while its first and last entries are still the
  // original ends.
  const DitchSectionRecord front = beyond(row[0], row[1], v.start);
  const DitchSectionRecord back = beyond(row[row.size() - 1], row[row.size() - 2], v.end);
  row.insert(row.begin(), front);
  row.push_back(back);
}

void DitchPiece::DropCollinearSections(DitchSectionRow& row) {
  if (row.size() < 3) return;
  size_t i = 1;
  while (i + 1 < row.size()) {
    CVec3<double> d1 = row[i - 1].frame.origin - row[i].frame.origin;
    CVec3<double> d2 = row[i + 1].frame.origin - row[i].frame.origin;
    CVec3Normalize(d1, DBL_EPSILON);
    CVec3Normalize(d2, DBL_EPSILON);
    // 0.0001 lets the direction turn by about 0.8 degrees. After an erase i stays, because the
    // next section has moved into its place and must be tested against the same predecessor.
    if (std::fabs(1 - std::fabs(d1 * d2)) <= 0.0001)
      row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
}

}  // namespace ormo
