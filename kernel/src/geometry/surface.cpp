// Defaults of CSurface, written with the evaluation virtuals only; each class replaces what it
// can do exactly.
#include "ormo/kernel/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/geom3d_util.h"
#include "geometry/surface_util.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

CSurface::~CSurface() = default;

// The order U ^ V decides which side the normal points to, so reversing one parameter turns it
// over. Parallel or vanishing derivatives have a zero cross product, which is why the result is
// not divided by its length here.
CVec3<double> CSurface::GetNormal(double u, double v) const {
  return geom::UnitOrZero(GetDerU(u, v) ^ GetDerV(u, v));
}

void CSurface::Evaluate(double u, double v, CVec3<double>& point, CVec3<double>& derU,
                        CVec3<double>& derV) const {
  point = GetPoint(u, v);
  derU = GetDerU(u, v);
  derV = GetDerV(u, v);
}

// The outcome of the search is not passed on: when it leaves u and v untouched, the caller
// receives the start of both ranges.
CVec2<double> CSurface::GetNearestUV(const CVec3<double>& p, double tol) const {
  double u = StartU(), v = StartV();
  GetNearestUV(p, u, v, tol);
  return {u, v};
}

CBox2<double> CSurface::GetRangeUV() const {
  return CBox2<double>({StartU(), StartV()}, {EndU(), EndV()});
}

CBox3<double> CSurface::Box() const {
  // A grid of samples grown by a quarter of the largest step between neighbours, which a
  // smooth surface does not leave between samples.
  constexpr int kSteps = 24;
  CBox3<double> box;
  double grow = 0;
  // Only two rows of 25 points are kept, since each sample is compared with its left neighbour and
  // the one in the row before.
  std::vector<CVec3<double>> row(kSteps + 1), prevRow;
  for (int j = 0; j <= kSteps; ++j) {
    double v = StartV() + (EndV() - StartV()) * j / kSteps;
    for (int i = 0; i <= kSteps; ++i) {
      double u = StartU() + (EndU() - StartU()) * i / kSteps;
      row[i] = GetPoint(u, v);
      box.Add(row[i]);
      // A largest step of 2 between neighbours gives a margin of 0.5.
      if (i > 0) grow = std::max(grow, (row[i] - row[i - 1]).Length() / 4);
      if (j > 0) grow = std::max(grow, (row[i] - prevRow[i]).Length() / 4);
    }
    prevRow = row;
  }
  box.Enlarge(grow);
  return box;
}

// The value is compared with the end that is kept, not with the other one. For [0, 10] and
// keepLow, 4 gives [0, 4], 12 gives [0, 12] and -1 changes nothing. A value equal to the kept end
// leaves a range of zero length.
void CSurface::SubdivideU(double value, bool keepLow) {
  CInterval<double> r = GetRangeU();
  if (!std::isfinite(value)) return;
  if (keepLow && value >= r.low) SetRangeU(CInterval<double>(r.low, value));
  if (!keepLow && value <= r.high) SetRangeU(CInterval<double>(value, r.high));
}

void CSurface::SubdivideV(double value, bool keepLow) {
  CInterval<double> r = GetRangeV();
  // An infinite value could pass the comparisons below and become an end of the range.
  if (!std::isfinite(value)) return;
  if (keepLow && value >= r.low) SetRangeV(CInterval<double>(r.low, value));
  if (!keepLow && value <= r.high) SetRangeV(CInterval<double>(value, r.high));
}

// The surface itself stays unchanged and the caller owns the returned copy. A negative length is
// let through and shortens the ranges; kExtendNone yields a plain copy.
CSurface* CSurface::ExtendSurface(int option, double length) const {
  if (option < kExtendNone || option > kExtendAll || std::isnan(length)) return nullptr;
  CSurface* copy = Clone();
  if (!copy) return nullptr;
  geom::ExtendRanges(*copy, option, length);
  return copy;
}

CSurface* CSurface::Offset(double) const { return nullptr; }

CPolygon* CSurface::GetParamBox() const {
  CInterval<double> u = GetRangeU(), v = GetRangeV();
  // Written as negated comparisons so that a NaN bound also returns null. Equal bounds pass and
  // give a box of zero width.
  if (!(u.high >= u.low) || !(v.high >= v.low)) return nullptr;
  // Corners in the order that makes coedge 0 the bottom (+u), 1 the right side, 2 the top
  // (-u) and 3 the left side: one counter-clockwise loop of lines.
  const CVec2<double> corners[4] = {
      {u.low, v.low}, {u.high, v.low}, {u.high, v.high}, {u.low, v.high}};
  return new CPolygon(corners, 4);
}

CPolygon* GetParamBox(const CSurface* surface) {
  return surface ? surface->GetParamBox() : nullptr;
}

namespace geom {

// An option names one side or all four; kExtendNone matches no test and leaves every flag false.
ExtendSides::ExtendSides(int option) {
  bool all = option == CSurface::kExtendAll;
  uStart = all || option == CSurface::kExtendUStart;
  uEnd = all || option == CSurface::kExtendUEnd;
  vStart = all || option == CSurface::kExtendVStart;
  vEnd = all || option == CSurface::kExtendVEnd;
}

void ExtendRanges(CSurface& s, int option, double length, bool withU, bool withV) {
  ExtendSides sides(option);
  if (withU && !s.IsClosedU()) {
    CInterval<double> u = s.GetRangeU();
    if (sides.uStart) u.low -= length;
    if (sides.uEnd) u.high += length;
    // With a length of -3 on both sides [0, 10] becomes [3, 7], but -6 would give [6, 4], so the
    // old range stays.
    if (!u.IsEmpty()) s.SetRangeU(u);
  }
  if (withV && !s.IsClosedV()) {
    CInterval<double> v = s.GetRangeV();
    if (sides.vStart) v.low -= length;
    if (sides.vEnd) v.high += length;
    if (!v.IsEmpty()) s.SetRangeV(v);
  }
}

// A closed curve has no free ends. When both ends are asked for, the end is lengthened on the
// curve already extended at its start.
void ExtendCurve(CCurve2d& c, bool atStart, bool atEnd, double length) {
  if (c.IsClosed()) return;
  if (atStart) c.Extend(length, false);
  if (atEnd) c.Extend(length, true);
}

CBox3<double> SectionsBox(const CSweptSurface& s, const CBox2<double>& b0, double scale0, double z0,
                          const CBox2<double>& b1, double scale1, double z1) {
  CBox3<double> box;
  const CBox2<double>* boxes[2] = {&b0, &b1};
  double scales[2] = {scale0, scale1}, heights[2] = {z0, z1};
  for (int k = 0; k < 2; ++k) {
    if (boxes[k]->IsEmpty()) continue;
    // All four corners are placed because the frame may be rotated, and then any of them can be
    // the extreme one in space. A negative scale only exchanges the corners.
    for (double x : {boxes[k]->min.x, boxes[k]->max.x})
      for (double y : {boxes[k]->min.y, boxes[k]->max.y})
        box.Add(s.Place(x * scales[k], y * scales[k], heights[k]));
  }
  return box;
}

// A false result leaves u and v as they were; besides a non-finite point, it also comes from a
// grid without one finite distance.
bool NearestUV(const CSurface& s, const CVec3<double>& p, double& u, double& v,
               const CBox2<double>& box, int samples) {
  if (!IsFinite(p)) return false;
  samples = std::clamp(samples, 2, 256);
  int n = samples + 1;
  double du = (box.max.x - box.min.x) / samples, dv = (box.max.y - box.min.y) / samples;
  // One more sample than steps in each direction, so both edges of the box are sampled; at most
  // 257 x 257 values.
  std::vector<double> grid(static_cast<size_t>(n) * n);
  auto at = [&](int i, int j) -> double& { return grid[static_cast<size_t>(j) * n + i]; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      at(i, j) = (s.GetPoint(box.min.x + du * i, box.min.y + dv * j) - p).SquareLength();
  // The grid's local minima, nearest first: the nearest sample may lie on another sheet of a
  // surface that winds close to itself, so the few best minima are all refined.
  std::vector<std::pair<double, int>> minima;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double d = at(i, j);
      if (!std::isfinite(d)) continue;
      // Ties count as minima, so a flat valley between two equal samples is not lost. The edges of
      // the grid lack a neighbour on one side and are tested against the others only.
      bool low = (i == 0 || !(at(i - 1, j) < d)) && (i == n - 1 || !(at(i + 1, j) < d)) &&
                 (j == 0 || !(at(i, j - 1) < d)) && (j == n - 1 || !(at(i, j + 1) < d));
      if (low) minima.push_back({d, j * n + i});
    }
  if (minima.empty()) return false;
  constexpr size_t kStarts = 4;
  size_t starts = std::min(minima.size(), kStarts);
  // Pairs compare by distance first and by index second, which makes the order of equal distances
  // repeatable.
  std::partial_sort(minima.begin(), minima.begin() + starts, minima.end());
  double best = std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < starts; ++k) {
    // Undoes j * n + i: with n = 5, index 13 is i = 3, j = 2.
    int i = minima[k].second % n, j = minima[k].second / n;
    double uu = box.min.x + du * i, vv = box.min.y + dv * j;
    // The cell size limits the steps, so a single step cannot jump over a neighbouring cell.
    RefineUV(s, p, uu, vv, box, du, dv);
    double d = (s.GetPoint(uu, vv) - p).SquareLength();
    if (d < best || k == 0) {
      best = d;
      u = uu;
      v = vv;
    }
  }
  return true;
}

void RefineUV(const CSurface& s, const CVec3<double>& p, double& u, double& v,
              const CBox2<double>& box, double stepU, double stepV) {
  // Gauss-Newton on |S(u, v) - p|^2, steps limited to (stepU, stepV) and accepted only when
  // the distance does not grow; bounded iterations.
  double bu = u, bv = v, best = (s.GetPoint(bu, bv) - p).SquareLength();
  // A box of zero width gives a zero step; the limits are kept positive because they are halved
  // and divided below.
  double su = std::max(stepU, 1e-300), sv = std::max(stepV, 1e-300);
  for (int it = 0; it < 80; ++it) {
    CVec3<double> r = s.GetPoint(bu, bv) - p;
    CVec3<double> a = s.GetDerU(bu, bv), b = s.GetDerV(bu, bv);
    double aa = a * a, ab = a * b, bb = b * b, ga = r * a, gb = r * b;
    double det = aa * bb - ab * ab;
    double xu, xv;
    // The test is relative to the derivatives' sizes. Where they are parallel or vanish the 2 x 2
    // system has no usable solution, and each direction takes its own one-dimensional step
    // instead.
    if (std::fabs(det) > 1e-30 * std::max(aa * bb, 1e-300)) {
      // For a = (2, 0, 0), b = (0, 1, 0) and r = (4, 3, 0) the determinant is 4 and the step is
      // (-2, -3), which brings r to zero on a plane.
      xu = -(ga * bb - gb * ab) / det;
      xv = -(gb * aa - ga * ab) / det;
    } else {
      xu = aa > 0 ? -ga / aa : 0;
      xv = bb > 0 ? -gb / bb : 0;
    }
    // Scale the step as a whole so that it keeps the Gauss-Newton direction (a descent
    // direction); clamping each component on its own could turn it uphill.
    double k = 1;
    if (std::fabs(xu) > su) k = su / std::fabs(xu);
    // The second test uses the already reduced step. With both limits 1, the step (-2, -3) first
    // gives k = 0.5, then 1.5 > 1 lowers k to 1/3.
    if (std::fabs(xv) * k > sv) k = sv / std::fabs(xv);
    xu *= k;
    xv *= k;
    double nu = std::clamp(bu + xu, box.min.x, box.max.x);
    double nv = std::clamp(bv + xv, box.min.y, box.max.y);
    double d = (s.GetPoint(nu, nv) - p).SquareLength();
    // A NaN distance is refused here too. The point stays and the limits are halved, until both
    // are below the resolution of the parameters.
    if (!(d <= best)) {
      su /= 2;
      sv /= 2;
      if (su < 1e-15 * std::max(1.0, std::fabs(bu)) && sv < 1e-15 * std::max(1.0, std::fabs(bv)))
        break;
      continue;
    }
    // Must be computed before bu and bv are overwritten. An accepted move this small means that
    // further rounds would gain nothing.
    bool done = std::fabs(nu - bu) <= 1e-15 * std::max(1.0, std::fabs(bu)) &&
                std::fabs(nv - bv) <= 1e-15 * std::max(1.0, std::fabs(bv));
    best = d;
    bu = nu;
    bv = nv;
    if (done) break;
  }
  u = bu;
  v = bv;
}

}  // namespace geom
}  // namespace ormo
