/*
 * Exercises the 2D curve classes and prints measured errors, ranges and flags to standard output
 * for reading, without asserting on them. Each block builds a curve with a known shape, applies
 * one operation such as merging, conversion to NURBS, subdivision or a transform, and measures the
 * result against the original curve or an exact value. Most operations that modify a curve run on
 * a copy, so nr, in and sp stay usable as references further down.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/ellipse2d.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/nurbs_curve2d.h"
#include "ormo/kernel/spiral2d.h"
namespace ormo { namespace {
using V2 = CVec2<double>;
constexpr double kPi = 3.14159265358979323846;
TEST(Probe6, Nurbs2d) {
  CNurbsCurve2d nr(2, {{0, 0, 1}, {4, 4, 0.5}, {8, 0, 1}, {10, 3, 2}}, {1, 1, 1, 2, 3, 3, 3});
  // The central difference of first derivatives is checked against GetSecondDer. The samples stay
  // at least 0.05 from the knots at 1, 2 and 3, since a degree 2 curve's second derivative can
  // jump at 2 and the difference must not straddle it. Dividing by 1 + length keeps the error
  // meaningful for small and large values alike.
  double dd = 0; for (double t : {1.2, 1.5, 1.9, 2.1, 2.6, 2.95}) { double h = 1e-5; V2 sd = (nr.GetFirstDer(t + h) - nr.GetFirstDer(t - h)) * (1 / (2 * h)); dd = std::max(dd, (sd - nr.GetSecondDer(t)).Length() / (1 + sd.Length())); }
  std::cout << "2nd der off knot " << dd << "\n";
  V2 pts[4] = {{0, 0}, {3, 1}, {5, 4}, {4, 7}}; V2 tans[4] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}}; double par[4] = {0, 3, 6, 9};
  CNurbsCurve2d in(4, pts, tans, par);
  // The cross product divided by both lengths is the sine of the angle between the tangents, so
  // the given tangents need not be unit length.
  double e = 0, a = 0; for (int i = 0; i < 4; ++i) { e = std::max(e, (in.GetPoint(par[i]) - pts[i]).Length()); V2 d = in.GetFirstDer(par[i]); a = std::max(a, std::fabs(d.x * tans[i].y - d.y * tans[i].x) / d.Length() / tans[i].Length()); }
  std::cout << "interp deg " << in.IsDegenerate() << " range " << in.StartT() << " " << in.EndT() << " pos err " << e << " tan sin " << a << "\n";
  // The second curve starts at (4, 7), where the first ends, and its first leg (-1, 1) follows the
  // last given tangent, so the joint is smooth.
  CNurbsCurve2d m(in); CNurbsCurve2d o(3, {{4, 7, 1}, {3, 8, 1}, {1, 8, 1}, {0, 7, 1}}, {0, 0, 0, 0, 1, 1, 1, 1});
  // The lengths are summed before merging because the merge changes m.
  double L = m.Length() + o.Length(); bool ok = m.MergeCurve_G1(&o, 1e-6);
  std::cout << "merge2d " << ok << " len " << m.Length() << " vs " << L << " end " << m.EndPoint().x << "," << m.EndPoint().y << " range " << m.StartT() << " " << m.EndT() << "\n";
  // The shifted curve starts at (5, 7), a whole unit from the end at (4, 7), against a tolerance
  // of 1e-6. The result is negated, so 1 means the join was refused.
  CNurbsCurve2d far(o); bool ok2 = CNurbsCurve2d(in).MergeCurve_G1(&far, 1e-6); std::cout << "merge gap refused " << !CNurbsCurve2d(in).MergeCurve_G1(new CNurbsCurve2d(3, {{5, 7, 1}, {3, 8, 1}, {1, 8, 1}, {0, 7, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}), 1e-6) << " " << ok2 << "\n";
  CArc2d arc(V2(1, 1), 2, 0.3, 5.5, 1);
  // Every point of the converted part must lie 2 from the centre (1, 1); ad keeps the worst
  // deviation over 101 samples.
  CNurbsCurve2d* an = arc.NurbsCurve(CInterval<double>(2, 7)); double ad = 0; for (int i = 0; i <= 100; ++i) { V2 q = an->GetPoint(an->StartT() + (an->EndT() - an->StartT()) * i / 100); ad = std::max(ad, std::fabs((q - V2(1, 1)).Length() - 2)); }
  std::cout << "arc nurbs part range " << an->StartT() << " " << an->EndT() << " dev " << ad << " start " << (an->StartPoint() - arc.GetPoint(2)).Length() << " end " << (an->EndPoint() - arc.GetPoint(7)).Length() << "\n"; an->Free();
  CEllipse2d el(V2(1, 2), V2(0.6, 0.8), 4, 2, 0.3, 5.5, -1);
  // The part is cut relative to StartT and EndT, so it does not depend on where the ellipse's
  // parameter begins.
  CNurbsCurve2d* en = el.NurbsCurve(CInterval<double>(el.StartT() + 1, el.EndT() - 2)); std::cout << "ellipse nurbs part start " << (en->StartPoint() - el.GetPoint(el.StartT() + 1)).Length() << " end " << (en->EndPoint() - el.GetPoint(el.EndT() - 2)).Length() << "\n"; en->Free();
  // A unit circle made of four rational quarter arcs, with corner weights cos 45° and one knot
  // span per quarter. The point (0, -1) is therefore at t = 3, while (1, 0) is at both t = 0 and t
  // = 4, making the first nearest-point query ambiguous.
  CNurbsCurve2d closed(2, {{1, 0, 1}, {1, 1, 0.70710678118654752}, {0, 1, 1}, {-1, 1, 0.70710678118654752}, {-1, 0, 1}, {-1, -1, 0.70710678118654752}, {0, -1, 1}, {1, -1, 0.70710678118654752}, {1, 0, 1}}, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4});
  std::cout << "closed nurbs IsClosed " << closed.IsClosed() << " nearest at start " << closed.GetNearestT(V2(1, 0), 1e-9) << " at (0,-1) " << closed.GetNearestT(V2(0, -1.1), 1e-9) << "\n";
  CNurbsCurve2d s1(nr); s1.Subdivide(2.5, true); CNurbsCurve2d s2(nr); s2.Subdivide(2.5, false);
  std::cout << "sub keep low " << s1.StartT() << " " << s1.EndT() << " high " << s2.StartT() << " " << s2.EndT() << " pts " << (s1.EndPoint() - nr.GetPoint(2.5)).Length() << " " << (s2.StartPoint() - nr.GetPoint(2.5)).Length() << "\n";
  // The range asked for runs past the quarter arc's end at pi/2. A half circle would reach x = -1,
  // the quarter only x = 0, so min.x shows which was boxed.
  CArc2d b(V2(0, 0), 1, 0, kPi / 2, 1); CBox2<double> bx = b.Box(CInterval<double>(0, kPi)); std::cout << "arc box over other range " << bx.min.x << "," << bx.min.y << " " << bx.max.x << "," << bx.max.y << "\n";
  CSpiralLine2d sp(CCoord3<double>(), 2.0, CInterval<double>(0, 8), 1, 0.2); CMatrix3<double> mir; mir.m[0] = -1; mir.m[6] = 2;
  // A mirror keeps lengths, so both spirals are compared at the same t, but it reverses the
  // turning direction, hence the printed sign.
  CSpiralLine2d spm(sp); bool tok = spm.Transform(mir); double tv = 0; for (int i = 0; i <= 10; ++i) { double t = 0.8 * i; tv += (spm.GetPoint(t) - mir.TransformPoint(sp.GetPoint(t))).Length(); } std::cout << "spiral mirror " << tok << " " << tv << " sign " << spm.ClockSign() << "\n";
  // Scaling by 2 can change the parameter range, so samples are matched by fraction: i = 5 pairs
  // the middle of the new range with t0 = 4 on the original.
  CMatrix3<double> sc; sc.m[0] = 2; sc.m[4] = 2; CSpiralLine2d sps(sp); tok = sps.Transform(sc); tv = 0; for (int i = 0; i <= 10; ++i) { double t = sps.StartT() + (sps.EndT() - sps.StartT()) * i / 10, t0 = 0.8 * i; tv += (sps.GetPoint(t) - sc.TransformPoint(sp.GetPoint(t0))).Length(); } std::cout << "spiral scale " << tok << " " << tv << " range " << sps.StartT() << " " << sps.EndT() << "\n";
  // A shear keeps a line straight but changes its length from 5, so the range is printed along
  // with the end points.
  CLine2d l(V2(0, 0), V2(3, 4)); CMatrix3<double> sh; sh.m[3] = 1; CLine2d ls(l); tok = ls.Transform(sh); std::cout << "line shear " << tok << " start " << ls.StartPoint().x << "," << ls.StartPoint().y << " end " << ls.EndPoint().x << "," << ls.EndPoint().y << " range " << ls.StartT() << " " << ls.EndT() << "\n";
}
}}
