// GBodyBuilder: sweeps of sections and profiles along paths, spirals.
//
// The sweeps themselves run in Open CASCADE (occt_construct.h); here the sections are placed at
// the start of their paths in the frames that the header fixes.
#include <cmath>
#include <memory>

#include "construct/construct_internal.h"
#include "occt/occt_construct.h"
#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/brep.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/tolerance.h"

namespace ormo {

namespace {

using Vec3 = CVec3<double>;

// Space curves that the placement made, released together.
class PlacedCurves {
 public:
  ~PlacedCurves() {
    for (CCurve3d* c : m_curves) c->Free();
  }
  const CCurve3d* Add(CCurve3d* c) {
    if (c) m_curves.push_back(c);
    return c;
  }

 private:
  std::vector<CCurve3d*> m_curves;
};

// The loops of a section placed by a frame (origin, x, y); false for an empty section or a
// curve that cannot be placed. Zero-length coedges are left out.
bool PlaceSection(const CPolygon* section, const Vec3& origin, const Vec3& x, const Vec3& y,
                  PlacedCurves& keep, std::vector<occt::CurveLoop>& loops) {
  if (!section || section->IsEmpty()) return false;
  const double tol = EffectiveTolerance(g_DistEpsilon, 0.0);
  for (int l = 0; l < section->LoopCount(); ++l) {
    CLoop* loop = section->GetLoop(l);
    occt::CurveLoop placed;
    for (int k = 0; loop && k < loop->CoedgeCount(); ++k) {
      const CCurve2d* c = loop->GetCurve(k);
      if (!c) return false;
      if (c->ApprLength() <= tol) continue;
      const CCurve3d* p = keep.Add(construct::PlaceCurve(c, origin, x, y));
      if (!p) return false;
      placed.push_back(p);
    }
    if (placed.empty()) return false;
    loops.push_back(std::move(placed));
  }
  return true;
}

// The path's curves, checked: none null, each starting where the previous one ends.
bool CheckPath(const std::vector<CCurve3d*>& path, std::vector<const CCurve3d*>& out) {
  if (path.empty()) return false;
  double length = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (!path[i] || !IsFinite(path[i]->StartPoint()) || !IsFinite(path[i]->EndPoint()))
      return false;
    double l = path[i]->Length();
    if (!std::isfinite(l)) return false;
    length += l;
    if (i > 0) {
      double gap = (path[i]->StartPoint() - path[i - 1]->EndPoint()).Length();
      if (gap > EffectiveTolerance(g_DistEpsilon, length) * 10) return false;
    }
    out.push_back(path[i]);
  }
  return length > EffectiveTolerance(g_DistEpsilon, length);
}

// K5: the section frame at a path point of unit tangent t with the reference direction r:
// x = unit(r x t) to the left of the path, y = r made perpendicular to t; false when r runs
// along t.
bool ReferenceFrame(const Vec3& t, const Vec3& r, Vec3& x, Vec3& y) {
  x = construct::Unit(r ^ t, 1e-12);
  y = construct::Unit(r - t * (r * t), 1e-12);
  return x.SquareLength() > 0 && y.SquareLength() > 0;
}

// The frame x = unit(r x t) exists only where the path does not run along r. The start is
// checked by ReferenceFrame; a later curve of the path (a vertical chord in a path that starts
// level, an arc turning up through the reference) would leave the section without a frame
// there, and the sweep would fold it over itself. Each curve is sampled at its ends and at 15
// points between them.
bool PathStaysAcrossReference(const std::vector<const CCurve3d*>& path, const Vec3& r) {
  constexpr int kSamples = 16;
  for (const CCurve3d* c : path) {
    const CInterval<double> range = c->GetRange();
    for (int i = 0; i <= kSamples; ++i) {
      const double t = range.low + (range.high - range.low) * i / kSamples;
      const Vec3 d = construct::Unit(c->GetFirstDer(t), 1e-300);
      if (d.SquareLength() == 0) continue;  // a stationary point: the neighbours decide
      if ((r ^ d).Length() <= 1e-9) return false;
    }
  }
  return true;
}

}  // namespace

CBrepBody* GBodyBuilder::SpiralBody(CPolygon* section, const CCoord3<double>& frame, double a,
                                    double b, double sweep, double rise, bool reversed,
                                    CTopolTrack*) {
  if (!section || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(sweep) ||
      !std::isfinite(rise) || !IsFinite(frame.origin))
    return nullptr;
  const double tol = EffectiveTolerance(g_DistEpsilon, a);
  if (!(a > tol) || !(b > tol) || !(sweep > g_AngleEpsilon) || sweep > 2 * kPi + g_AngleEpsilon)
    return nullptr;
  Vec3 z = construct::Unit(frame.Z, 1e-300);
  Vec3 x = construct::Unit(frame.X - z * (frame.X * z), 1e-300);
  if (z.SquareLength() == 0 || x.SquareLength() == 0) return nullptr;
  Vec3 y = z ^ x;
  const double turn = reversed ? -1.0 : 1.0;
  // The path starts on the frame's X axis, heading along +Y (or -Y when reversed) and rising.
  Vec3 start = frame.origin + x * a;
  Vec3 tangent = construct::Unit(y * (turn * b * sweep) + z * rise);
  Vec3 sx, sy;
  if (!ReferenceFrame(tangent, z, sx, sy)) return nullptr;
  PlacedCurves keep;
  std::vector<occt::CurveLoop> loops;
  if (!PlaceSection(section, start, sx, sy, keep, loops)) return nullptr;
  if (rise == 0 && std::fabs(a - b) <= tol)
    return occt::RevolveSolid(loops, frame.origin, z, turn * sweep);
  return occt::HelicalSweepSolid(loops, CCoord3<double>(frame.origin, x, y, z), a, b, turn * sweep,
                                 rise);
}

CBrepBody* GBodyBuilder::SweepBody(CPolygon* section, const std::vector<CCurve3d*>& path,
                                   const CVec3<double>& refDir, EnSweepType type, CTopolTrack*) {
  std::vector<const CCurve3d*> curves;
  if (type != kSweepKeepReference || !CheckPath(path, curves) || !IsFinite(refDir)) return nullptr;
  Vec3 r = construct::Unit(refDir, 1e-300);
  Vec3 t = construct::Unit(path[0]->StartVt(), 1e-300);
  Vec3 x, y;
  if (r.SquareLength() == 0 || !ReferenceFrame(t, r, x, y) || !PathStaysAcrossReference(curves, r))
    return nullptr;
  PlacedCurves keep;
  std::vector<occt::CurveLoop> loops;
  if (!PlaceSection(section, path[0]->StartPoint(), x, y, keep, loops)) return nullptr;
  return occt::SweepSolid(loops, curves, true, r);
}

CBrepBody* GBodyBuilder::SweepBody(CPolygon* section, const std::vector<CCurve3d*>& path,
                                   CTopolTrack* track) {
  std::vector<const CCurve3d*> curves;
  if (!CheckPath(path, curves)) return nullptr;
  // Without a frame: the section's x is the world X axis made perpendicular to the start
  // tangent (the world Y axis when X runs along it), y = t x x.
  Vec3 t = construct::Unit(path[0]->StartVt(), 1e-300);
  if (t.SquareLength() == 0) return nullptr;
  Vec3 x = construct::Unit(Vec3{1, 0, 0} - t * t.x, 1e-9);
  if (x.SquareLength() == 0) x = construct::Unit(Vec3{0, 1, 0} - t * t.y, 1e-9);
  CCoord3<double> frame(path[0]->StartPoint(), x, t ^ x, t);
  return SweepBody(frame, section, path, track);
}

CBrepBody* GBodyBuilder::SweepBody(const CCoord3<double>& frame, CPolygon* section,
                                   const std::vector<CCurve3d*>& path, CTopolTrack*) {
  std::vector<const CCurve3d*> curves;
  if (!CheckPath(path, curves) || !IsFinite(frame.origin) || !IsFinite(frame.X) ||
      !IsFinite(frame.Y))
    return nullptr;
  PlacedCurves keep;
  std::vector<occt::CurveLoop> loops;
  if (!PlaceSection(section, frame.origin, frame.X, frame.Y, keep, loops)) return nullptr;
  return occt::SweepSolid(loops, curves, false, Vec3{0, 0, 1});
}

CBrepBody* GBodyBuilder::SweepShellBody(CCoedgeList* profile, const std::vector<CCurve3d*>& path,
                                        const CVec3<double>& refDir, EnSweepType type,
                                        CTopolTrack*) {
  std::vector<const CCurve3d*> curves;
  if (!profile || profile->CoedgeCount() == 0 || type != kSweepKeepReference ||
      !CheckPath(path, curves) || !IsFinite(refDir))
    return nullptr;
  Vec3 r = construct::Unit(refDir, 1e-300);
  Vec3 t = construct::Unit(path[0]->StartVt(), 1e-300);
  Vec3 x, y;
  if (r.SquareLength() == 0 || !ReferenceFrame(t, r, x, y) || !PathStaysAcrossReference(curves, r))
    return nullptr;
  PlacedCurves keep;
  occt::CurveLoop placed;
  const Vec3 origin = path[0]->StartPoint();
  for (int k = 0; k < profile->CoedgeCount(); ++k) {
    const CCurve2d* c = profile->GetCurve(k);
    if (!c || c->ApprLength() <= EffectiveTolerance(g_DistEpsilon, 0.0)) return nullptr;
    const CCurve3d* p = keep.Add(construct::PlaceCurve(c, origin, x, y));
    if (!p) return nullptr;
    placed.push_back(p);
  }
  return occt::SweepShell(placed, curves, r);
}

}  // namespace ormo
