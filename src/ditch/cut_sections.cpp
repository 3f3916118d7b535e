// The vertical cuts of CreateDitchBody around sections that do not span the strip cleanly: the
// cut sections, the cut planes, and the pieces between the cuts built by the loft or by the
// fallback chain and united. The model is in ditch_internal.h.
#include <cfloat>
#include <cmath>
#include <vector>

#include "ditch/ditch_internal.h"
#include "ormo/frame.h"
#include "ormo/kernel/distance.h"

namespace ormo {

namespace {

// Sections first ... last of the row (inclusive; none when last < first).
DitchSectionRow RowSlice(const DitchSectionRow& row, int first, int last) {
  if (last < first) return {};
  return DitchSectionRow(row.begin() + first, row.begin() + last + 1);
}

// The indices of the edges that bound the loops of a face, in loop and coedge order.
std::vector<int> FaceEdgeIndices(const CFace& face) {
  std::vector<int> edges;
  for (int l = 0; l < face.LoopCount(); ++l) {
    const CLoopEx* loop = face.GetLoopEx(l);
    for (int i = 0; loop && i < loop->CoedgeCount(); ++i)
      if (const CCoedgeEx* coedge = loop->GetCoedgeEx(i)) edges.push_back(coedge->GetEdgeIndex());
  }
  return edges;
}

bool Within(const CVec3<double>& a, const CVec3<double>& b, double distance) {
  return (a - b).Length() <= distance;
}

// Joins body into accumulated (UniteInto) and releases body.
void UniteAndRelease(CBooleanOperate& op, CBody*& accumulated, CBody* body) {
  UniteInto(op, accumulated, body);
  ReleaseObject(body);
}

}  // namespace

bool CurvesShareEndPoint(const CCurve3d& a, const CCurve3d& b) {
  const CVec3<double> ends[2] = {a.StartPoint(), a.EndPoint()};
  for (const CVec3<double>& p : ends)
    if (Within(p, b.StartPoint(), 0.1) || Within(p, b.EndPoint(), 0.1)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Cut sections

bool DitchPiece::FaceSamplePoint(const CBrepBody& work, int face, const CEdge& ej,
                                 CVec3<double>& p) const {
  const CFace* f = work.GetFace(face);
  if (!f || f->LoopCount() < 1 || !ej.Curve()) return false;
  const CLoopEx* loop = f->GetLoopEx(0);
  for (int i = 0; loop && i < loop->CoedgeCount(); ++i) {
    const CCoedgeEx* coedge = loop->GetCoedgeEx(i);
    const CEdge* edge = coedge ? work.GetEdge(coedge->GetEdgeIndex()) : nullptr;
    if (!edge || edge == &ej || !edge->Curve()) continue;
    const CVec3<double> s = edge->Curve()->StartPoint();
    const bool atEj =
        Within(s, ej.Curve()->StartPoint(), 0.1) || Within(s, ej.Curve()->EndPoint(), 0.1);
    p = atEj ? edge->Curve()->EndPoint() : s;
    return true;
  }
  return false;
}

int DitchPiece::ChooseCutFace(const CBrepBody& work, const CEdge& ej) const {
  const int f0 = ej.GetFaceIndex(0), f1 = ej.GetFaceIndex(1);
  CVec3<double> p0, p1;
  if (f0 < 0 || !FaceSamplePoint(work, f0, ej, p0)) return f1;
  if (f1 < 0 || !FaceSamplePoint(work, f1, ej, p1)) return f0;
  return std::fabs(m_values.Along(p0)) < std::fabs(m_values.Along(p1)) ? f0 : f1;
}

double DitchPiece::NearestFaceEdgeOffset(const CBrepBody& work, int face, const CVec3<double>& N,
                                         const CVec3<double>& origin, const CEdge& ej) const {
  const CFace* f = work.GetFace(face);
  const CCurve3d* ejCurve = ej.Curve();
  if (!f || !ejCurve) return 100.0;
  CVec3<double> w = N ^ ejCurve->GetFirstDer(0.0);
  CVec3Normalize(w, DBL_EPSILON);
  double best = m_values.diag;
  for (int index : FaceEdgeIndices(*f)) {
    const CEdge* edge = work.GetEdge(index);
    const CCurve3d* curve = edge ? edge->Curve() : nullptr;
    if (!curve || edge == &ej || CurvesShareEndPoint(*curve, *ejCurve)) continue;
    CVec3<double> onEj, onEdge;
    if (GeometryDistance(ejCurve, curve, onEj, onEdge, g_DefaultDistEpsilon) < 0) continue;
    const double d = std::fabs((onEdge - origin) * w);
    if (d < best) best = d;
  }
  // No edge below the bound: a distance that the caller's 1000.0 always refuses.
  return best < m_values.diag ? best : 100.0;
}

bool DitchPiece::MakeCutSection(const CBrepBody& work, const DitchSectionRow& sections, int m,
                                int j, bool forward, DitchSectionRecord& cut) const {
  const int count = static_cast<int>(sections.size());
  if (m < 0 || j < 0 || m >= count || j >= count) return false;
  const DitchSectionRecord sm = sections[m], sj = sections[j];
  if (!sm.edge || !sj.edge) return false;
  const CEdge& em = *sm.edge;
  const CEdge& ej = *sj.edge;
  if (ej.GetFaceIndex(0) < 0 || ej.GetFaceIndex(1) < 0) return false;

  // The face between the two sections: one that both edges bound (face 1 of em winning over
  // face 0), else the one of ej's faces on the cut's side.
  int f = -1;
  for (int s = 0; s < 2; ++s) {
    const int candidate = em.GetFaceIndex(s);
    if (candidate >= 0 && (candidate == ej.GetFaceIndex(0) || candidate == ej.GetFaceIndex(1)))
      f = candidate;
  }
  if (f < 0) {
    const int g = ChooseCutFace(work, ej);
    f = forward ? g : (g == ej.GetFaceIndex(0) ? ej.GetFaceIndex(1) : ej.GetFaceIndex(0));
  }
  const CFace* face = f >= 0 ? work.GetFace(f) : nullptr;
  if (!face || !face->Surface()) return false;

  CVec3<double> N = SurfaceCentreNormal(*face->Surface());
  if (!(std::fabs(N.z) > 0.1)) return false;  // a steep face (or none)
  CVec3Normalize(N, DBL_EPSILON);
  if (N.z < 0) N = -N;
  const double d = NearestFaceEdgeOffset(work, f, N, sj.frame.origin, ej);
  if (d < 1000.0) return false;

  // Half way across the face from j's edge, back towards m.
  CVec3<double> v = forward ? (N ^ m_values.n) : (m_values.n ^ N);
  CVec3Normalize(v, DBL_EPSILON);
  DitchSectionRecord made;
  made.frame.origin = sj.frame.origin + v * (d / 2);
  made.frame.X = sj.frame.X;
  made.frame.Y = N;
  made.frame.Z = sj.frame.X ^ N;
  CVec3Normalize(made.frame.Z, DBL_EPSILON);
  const double top = (sj.corners[0] - sj.corners[1]).Length();
  const double bottom = (sj.corners[2] - sj.corners[3]).Length();
  const double depth = m_values.depth;
  const CVec3<double>& X = made.frame.X;
  const CVec3<double> offsets[4] = {X * (top / 2), X * (-top / 2), X * (-bottom / 2) - N * depth,
                                    X * (bottom / 2) - N * depth};
  for (int k = 0; k < 4; ++k) made.corners[k] = {offsets[k] * X, offsets[k] * N};
  cut = made;
  return true;
}

bool DitchPiece::SplitAtCut(const DitchSectionRecord& cut, const CBody* body, CBrepBody*& ahead,
                            CBrepBody*& behind) {
  ahead = behind = nullptr;
  if (!body) return true;
  const double d = m_values.diag;
  CPlane plane(cut.frame.origin, cut.frame.X, cut.frame.Y, {-d, d}, {-d, d});
  return m_op.SplitShell(&plane, body, ahead, behind, CBooleanOperate::kKeepOnPlaneOpposite,
                         CBooleanOperate::kKeepOnPlaneAlong);
}

// ---------------------------------------------------------------------------------------------
// Pieces around one unclean section

CBody* DitchPiece::BuildAroundUncleanSection(CBrepBody* work, DitchSectionRow& sections, int m,
                                             CBrepBody* ground) {
  const DitchValues& v = m_values;
  const int count = static_cast<int>(sections.size());
  auto eachFace = [&] {
    GArchiBodyBuilder fresh(true);
    return fresh.CreateDitchByEachFace(ground, v.start, v.end, v.depth, v.coreWidth, v.topMargin,
                                       v.bottomMargin, v.tolerance);
  };
  if (count < 3 || (count == 3 && m == 1)) return eachFace();

  const bool inside = count > 3 && m >= 3 && m <= count - 3;
  if (!inside) {
    // One cut on the side of m towards the clean sections: ahead of it near the start of the
    // row, behind it near the end (of three, m is 0 or 2 here).
    const bool forward = count == 3 ? m == 0 : m < 3;
    DitchSectionRecord cut;
    if (!MakeCutSection(*work, sections, m, forward ? m + 1 : m - 1, forward, cut))
      return FallbackDitch(work);
    CBrepBody *ahead = nullptr, *behind = nullptr;
    ScopeGuard releaseParts([&] {
      ReleaseObject(ahead);
      ReleaseObject(behind);
    });
    if (!SplitAtCut(cut, work, ahead, behind)) return FallbackDitch(work);
    DitchSectionRow row =
        forward ? RowSlice(sections, m + 1, count - 1) : RowSlice(sections, 0, m - 1);
    if (forward)
      row.insert(row.begin(), cut);
    else
      row.push_back(cut);
    CBody* result = FallbackDitch(forward ? behind : ahead);
    UniteAndRelease(m_op, result, BuildDitchFromSections(row, forward ? ahead : behind));
    return result;
  }

  // Inside the row: cut behind and ahead of m, loft both ends and fall back in the middle.
  DitchSectionRecord nearCut, farCut;
  if (!MakeCutSection(*work, sections, m, m - 1, false, nearCut)) return FallbackDitch(work);
  CBrepBody *ahead = nullptr, *behind = nullptr, *middle = nullptr, *beyond = nullptr;
  ScopeGuard releaseParts([&] {
    for (CBrepBody* part : {ahead, behind, middle, beyond}) ReleaseObject(part);
  });
  if (!SplitAtCut(nearCut, work, ahead, behind)) return FallbackDitch(work);
  if (!MakeCutSection(*work, sections, m, m + 1, true, farCut)) return FallbackDitch(work);
  if (!SplitAtCut(farCut, ahead, beyond, middle)) return FallbackDitch(work);
  DitchSectionRow nearRow = RowSlice(sections, 0, m - 1);
  nearRow.push_back(nearCut);
  DitchSectionRow farRow = RowSlice(sections, m + 1, count - 1);
  farRow.insert(farRow.begin(), farCut);
  CBody* result = BuildDitchFromSections(nearRow, behind);
  UniteAndRelease(m_op, result, FallbackDitch(middle));
  UniteAndRelease(m_op, result, BuildDitchFromSections(farRow, beyond));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Pieces around several unclean sections

CBody* DitchPiece::BuildAroundUncleanSections(CBrepBody* work, DitchSectionRow& sections,
                                              CBrepBody* ground) {
  const int count = static_cast<int>(sections.size());
  std::vector<int> unclean;
  for (int i = 0; i < count; ++i)
    if (!sections[i].split) unclean.push_back(i);

  // The cuts in order along the ditch: beside the first unclean section when clean sections
  // precede it, on both sides of each run of clean sections between two unclean ones, and after
  // the last when clean sections follow it. `from` is the first section of the part ahead of
  // the cut, `to` the last one behind it.
  struct Cut {
    DitchSectionRecord section;
    int from, to;
  };
  std::vector<Cut> cuts;
  auto addCut = [&](int m, int j, bool forward, int from, int to) {
    DitchSectionRecord c;
    if (MakeCutSection(*work, sections, m, j, forward, c)) cuts.push_back({c, from, to});
  };
  const int k = static_cast<int>(unclean.size());
  if (unclean.front() > 1)
    addCut(unclean.front(), unclean.front() - 1, false, unclean.front(), unclean.front() - 1);
  for (int i = 0; i + 1 < k; ++i) {
    const int a = unclean[i], b = unclean[i + 1];
    if (b - a <= 1) continue;
    addCut(a, a + 1, true, a + 1, a);
    addCut(b, b - 1, false, b, b - 1);
  }
  if (unclean.back() < count - 2)
    addCut(unclean.back(), unclean.back() + 1, true, unclean.back() + 1, unclean.back());
  if (cuts.empty()) {
    const DitchValues& v = m_values;
    GArchiBodyBuilder fresh(true);
    return fresh.CreateDitchByEachFace(ground, v.start, v.end, v.depth, v.coreWidth, v.topMargin,
                                       v.bottomMargin, v.tolerance);
  }

  // Walk the cuts: the part behind each cut, with the sections since the previous cut, is one
  // piece; the part ahead goes on to the next cut.
  CBody* result = nullptr;
  CBrepBody* current = nullptr;  // owned from the second cut on
  ScopeGuard releaseCurrent([&] { ReleaseObject(current); });
  const CBrepBody* body = work;
  int previousFrom = 0;
  for (size_t c = 0; c < cuts.size(); ++c) {
    CBrepBody *ahead = nullptr, *behind = nullptr;
    ScopeGuard releaseBehind([&] { ReleaseObject(behind); });
    if (!SplitAtCut(cuts[c].section, body, ahead, behind)) {
      ReleaseObject(result);
      return FallbackDitch(work);
    }
    DitchSectionRow row;
    if (c > 0) row.push_back(cuts[c - 1].section);
    DitchSectionRow between = RowSlice(sections, previousFrom, cuts[c].to);
    row.insert(row.end(), between.begin(), between.end());
    row.push_back(cuts[c].section);
    UniteAndRelease(m_op, result, BuildDitchFromSections(row, behind));
    ReleaseObject(current);
    current = ahead;
    body = current;
    previousFrom = cuts[c].from;
  }
  DitchSectionRow last = RowSlice(sections, previousFrom, count - 1);
  last.insert(last.begin(), cuts.back().section);
  UniteAndRelease(m_op, result, BuildDitchFromSections(last, current));
  return result;
}

}  // namespace ormo
