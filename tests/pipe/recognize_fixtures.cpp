/*
 * Builds pipe fittings as test input, moves them and works out where their heads connect. Fitting
 * owns the segments, and list() lends them out as raw pointers. Moved rebuilds a fitting through
 * Add under a matrix such as those from RotationThenTranslation or Mirror, so the original stays
 * as a reference to compare with.
 */
#include "pipe/recognize_fixtures.h"

#include <cmath>

#include "ormo/kernel/curve3d.h"

namespace ormo::test {

void Fitting::Add(const Segment& s) {
  segments.push_back(std::make_unique<CPipeConstructParam>(s.section, s.anchor, s.path, s.refDir,
                                                           s.connectType, s.shrinkDis,
                                                           s.lengthFactor, s.scaleBySize));
}

CPipeBodyRecognize::Description Fitting::list() const {
  CPipeBodyRecognize::Description out;
  // The pointers are borrowed: they hold only while this Fitting lives and keeps its segments.
  for (const auto& s : segments) out.push_back(s.get());
  return out;
}

CMatrix4<double> RotationThenTranslation(const V3& axis, double angle, const V3& translation) {
  // Rodrigues' rotation as a column-vector matrix C; the row-vector matrix is its transpose.
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  const double x = axis.x, y = axis.y, z = axis.z;
  const double col[3][3] = {{c + x * x * k, x * y * k - z * s, x * z * k + y * s},
                            {y * x * k + z * s, c + y * y * k, y * z * k - x * s},
                            {z * x * k - y * s, z * y * k + x * s, c + z * z * k}};
  CMatrix4<double> m;
  // A quarter turn about x makes row 1 (0, 0, 1), so y goes to z.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = col[j][i];
  m(3, 0) = translation.x, m(3, 1) = translation.y, m(3, 2) = translation.z;
  return m;
}

CMatrix4<double> Mirror(const V3& n, const V3& point) {
  // p' = p - 2 ((p - q).n) n: linear part I - 2 n n^T (symmetric), translation 2 (q.n) n.
  const double nv[3] = {n.x, n.y, n.z};
  CMatrix4<double> m;
  // Needs a unit n, or the linear part is no reflection. With n = (0, 0, 1) and point at z = 10, z
  // = 3 goes to -3 + 20 = 17.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = (i == j ? 1.0 : 0.0) - 2 * nv[i] * nv[j];
  const double d = 2 * (point * n);
  m(3, 0) = d * n.x, m(3, 1) = d * n.y, m(3, 2) = d * n.z;
  return m;
}

Fitting Moved(const Fitting& f, const CMatrix4<double>& m) {
  Fitting out;
  for (const auto& s : f.segments) {
    // Transform works in place, so it gets a clone and f keeps its path.
    Owned<CCurve3d> path(s->m_pPath->Clone());
    path->Transform(m);
    // Section, anchor and shrink distance carry over unchanged, which fits only a motion that
    // preserves lengths.
    out.Add({s->m_pSection, path.get(), m.TransformVector(s->m_refDir), s->m_connectType,
             s->m_anchor, s->m_shrinkDis, s->m_scaleBySize, s->m_lengthFactor});
  }
  return out;
}

Fitting GivenTee(const TeeShape& shape) {
  Owned<CPolygon> circle = CircleSection(25);
  Owned<CPolygon> branchCircle = CircleSection(shape.branchRadius);
  Owned<CCurve3d> mainPath = LinePath({0, 0, -500}, {0, 0, shape.mainEnd});
  Owned<CCurve3d> runPath = LinePath({0, 0, 20}, {0, 0, 520});
  const double t = shape.branchTurn;
  // The length stays 500 at any turn; pi / 2 points the branch along -z, back beside the main
  // pipe.
  Owned<CCurve3d> branchPath = LinePath({0, 0, 0}, {500 * std::cos(t), 0, -500 * std::sin(t)});
  Fitting tee;
  tee.Add({circle.get(), mainPath.get(), {0, 1, 0}, 3, {0, 0}, 60});
  tee.Add({circle.get(), runPath.get(), {0, 1, 0}, 2, {0, 0}, 40});
  tee.Add({branchCircle.get(), branchPath.get(), {0, 1, 0}, 2, {0, 0}, 50});
  return tee;
}

V3 ConnectionPoint(const CPipeConstructParam& s) {
  const CCurve3d& path = *s.m_pPath;
  // The shrink distance is added to the curve parameter, so the parameter must run in mm. The
  // default tee gives z = -60 for the main pipe and 20 + 40 = 60 for the run.
  return s.m_connectType == 2 ? path.GetPoint(path.StartT() + s.m_shrinkDis)
                              : path.GetPoint(path.EndT() - s.m_shrinkDis);
}

}  // namespace ormo::test
