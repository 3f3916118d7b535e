// Crossings and containment of loops, decided on the curves themselves.
//
// The loops become cyclic chains of elements: a line or an arc is one element, any other curve
// is cut into pieces whose tangent cone is narrower than a right angle (such a piece runs
// forward along its cone axis and cannot cross itself); curves no longer than the tolerance
// are left out, so their neighbours become consecutive. The elements' boxes, grown by the
// tolerance, are paired through a box tree and every overlapping pair goes to the exact
// curve/curve intersector. Its meetings are judged as planar.h states; the side a pass leaves
// on is found by walking it away from the meeting until it is farther than the tolerance from
// the other pass, so that a vertex dipping across a curve by less than the tolerance touches
// and one dipping further crosses.
#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "exact/nearest.h"
#include "intersect/regions.h"
#include "ormo/kernel/arc2d.h"
#include "ormo/kernel/intersect.h"
#include "ormo/kernel/line2d.h"
#include "ormo/kernel/polygon.h"
#include "ormo/kernel/spiral2d.h"
#include "topology/box_pairs.h"
#include "topology/planar.h"

namespace ormo::planar {
namespace {

// Pieces of a free-form curve have tangent cones narrower than this half-angle (radians).
constexpr double kPieceCone = 1.4;
// At most 2^8 pieces per curve.
constexpr int kPieceDepth = 8;
// Elements on each side of the other pass that a walk is measured against.
constexpr int kWindowReach = 2;
// Samples of one walk, at doubling distances from the meeting and at every element end.
constexpr int kWalkSamples = 160;
// Neighbours whose directions from their joint differ by more than this (radians) cannot meet
// again: the parallel tolerance, so that nearly folded lines still go to the intersector.
constexpr double kApartAngle = 1e-6;

struct Element {
  const CCurve2d* curve = nullptr;
  int first = 0;  // the elements of its loop: first .. last - 1
  int last = 0;
  bool line = false;
  Pt start;
  Pt end;
  CBox2<double> box;  // grown by half the tolerance
  // A piece of a free-form curve: the unit axis of its tangent cone and the cone's half-angle
  // (never too small); half < 0 for lines and arcs, and where the halving gave up.
  Pt axis;
  double half = -1;
  // A convex polygon holding the element, in order: a line's two ends, or the parallelogram of
  // a piece's cone (see ConeHull); none (0) for arcs and pieces without a cone.
  Pt hull[4];
  int hullSize = 0;
};

// Where a meeting lies on a chain: inside element elem at parameter t, or at the joint that
// follows element elem.
struct Place {
  int elem = 0;
  double t = 0;
  bool joint = false;
};

double Angle(const Pt& v) { return std::atan2(v.y, v.x); }

// The angle from a to b turning counter-clockwise, in [0, 2π).
double TurnCcw(double a, double b) {
  double d = std::fmod(b - a, 2 * kPi);
  return d < 0 ? d + 2 * kPi : d;
}

Pt UnitOr(const Pt& v, const Pt& fallback) {
  double l = v.Length();
  return l > 0 && std::isfinite(l) ? v / l : fallback;
}

class CrossingTest {
 public:
  explicit CrossingTest(double tol) : m_tol(tol) { m_isect.m_distEpsilon = tol; }

  // False when a curve is not finite or an arc runs over itself.
  bool Build(const std::vector<const CCoedgeList*>& loops);
  bool AnyCrossing();

 private:
  bool AddCurve(const CCurve2d& curve);
  int Next(int e) const { return e + 1 < m_elems[e].last ? e + 1 : m_elems[e].first; }
  int Prev(int e) const { return e > m_elems[e].first ? e - 1 : m_elems[e].last - 1; }
  double Gap(int e) const { return (m_elems[e].end - m_elems[Next(e)].start).Length(); }
  bool Consecutive(int e, int f) const { return Next(e) == f || Next(f) == e; }
  bool ApartAtJoint(int e) const;
  bool LinesApart(int e, int f) const;
  bool CirclesApart(int e, int f) const;
  bool HullsApart(int e, int f) const;

  Place PlaceOf(int e, double t, const Pt& p) const;
  bool IsJointAfter(const Place& p, int e) const { return p.joint && p.elem == e; }
  bool PairCrosses(int e, int f);
  bool LobeSeparated(int e, double t1, int f, double t2) const;
  bool PassesOver(const Place& a, const Place& b) const;
  bool PassesCross(const Place& a, const Place& b) const;
  std::vector<int> Window(const Place& b, const Place& a) const;
  int BranchSide(const Place& a, int dir, const std::vector<int>& window) const;
  int SideOf(const Pt& q, const std::vector<int>& window, bool& inBand) const;
  double Distance(int e, const Pt& q) const;
  Pt Tangent(int e, double t) const;

  double m_tol;
  CCurvCurvIntersector m_isect;
  std::vector<Element> m_elems;
  std::vector<CRefPtr<CCurve2d>> m_pieces;  // the pieces cut from free-form curves
};

// The tangent cone of a piece: exact for a spiral (its tangent turns one way only, so the cone
// spans the turn from the start tangent to the end one, slightly widened for rounding), the
// curve's own bound otherwise.
CurveCone ConeOf(const CCurve2d& piece) {
  if (auto spiral = dynamic_cast<const CSpiralLine2d*>(&piece)) {
    CSpiralLine2d::SpiralLine2dStru s = spiral->GetSpiralLine2dStru();
    Pt t0 = piece.GetFirstDer(piece.StartT()), t1 = piece.GetFirstDer(piece.EndT());
    // The sense of the turn: that of the angle, times the orientation of the frame's axes.
    double sense = s.direction * s.xAxis.Cross(s.yAxis);
    double turn = std::atan2(t0.Cross(t1), t0 * t1);
    if (sense < 0) turn = -turn;
    if (turn < 0) turn += 2 * kPi;
    double l0 = t0.Length(), l1 = t1.Length();
    if (s.startRadius > 0 && sense != 0 && l0 > 0 && l1 > 0 && std::isfinite(turn)) {
      // The axis bisects the turn from the start tangent.
      double a = std::atan2(t0.y, t0.x) + (sense > 0 ? 0.5 : -0.5) * turn;
      CurveCone cone;
      cone.x = std::cos(a);
      cone.y = std::sin(a);
      cone.angle = 0.5 * turn * (1 + 1e-9) + 1e-12;
      return cone;
    }
  }
  return piece.CalcCone(true);
}

// The parallelogram holding a piece of curve from start to end whose tangents all lie within
// the cone (unit axis, half-angle below a right angle): the piece runs inside the
// parallelogram of the cone's two edge directions d+ and d- from start to end (every chord
// from start, and every chord to end, lies in the cone); its corners in order. False when the
// chord falls outside the cone.
bool ConeHull(const Pt& start, const Pt& end, const Pt& axis, double half, Pt hull[4]) {
  Pt up = axis * std::cos(half) + axis.Perp() * std::sin(half);
  Pt down = axis * std::cos(half) - axis.Perp() * std::sin(half);
  Pt w = end - start;
  double det = up.Cross(down);
  double a = w.Cross(down) / det, b = up.Cross(w) / det;
  if (!(a >= 0) || !(b >= 0) || !std::isfinite(a) || !std::isfinite(b)) return false;
  hull[0] = start;
  hull[1] = start + up * a;
  hull[2] = end;
  hull[3] = start + down * b;
  for (int i = 0; i < 4; ++i)
    if (!IsFinite(hull[i])) return false;
  return true;
}

bool CrossingTest::AddCurve(const CCurve2d& curve) {
  int type = curve.Type();
  bool simple = type == kCurve2dLine || type == kCurve2dArc;
  // Free-form curves are bounded piece by piece below.
  CBox2<double> box = simple ? curve.Box() : CBox2<double>();
  if (!IsFinite(curve.StartPoint()) || !IsFinite(curve.EndPoint()) ||
      (simple && (!IsFinite(box.min) || !IsFinite(box.max))) || !std::isfinite(curve.StartT()) ||
      !std::isfinite(curve.EndT()))
    return false;
  // The length is at least the chord.
  if (!((curve.EndPoint() - curve.StartPoint()).Length() > m_tol) && !(curve.ApprLength() > m_tol))
    return true;
  auto add = [&](const CCurve2d* c, const CBox2<double>& b, const CurveCone* cone, const Pt* hull) {
    Element e;
    if (cone && cone->angle < kPieceCone) {
      e.axis = Pt(cone->x, cone->y);
      double l = e.axis.Length();
      if (l > 0 && std::isfinite(l)) {
        e.axis = e.axis / l;
        e.half = cone->angle;
      }
    }
    e.curve = c;
    e.line = c->Type() == kCurve2dLine;
    e.start = c->StartPoint();
    e.end = c->EndPoint();
    e.box = b;
    e.box.Enlarge(0.5 * m_tol);
    if (e.line) {
      e.hull[0] = e.start;
      e.hull[1] = e.end;
      e.hullSize = 2;
    } else if (hull) {
      std::copy(hull, hull + 4, e.hull);
      e.hullSize = 4;
    }
    m_elems.push_back(e);
  };
  if (simple) {
    add(&curve, box, nullptr, nullptr);
    return true;
  }
  // Halve each piece until its tangent cone is narrow enough, depth first so that the pieces
  // come in the curve's order.
  struct Span {
    double a, b;
    int depth;
  };
  std::vector<Span> stack{{curve.StartT(), curve.EndT(), 0}};
  while (!stack.empty()) {
    Span s = stack.back();
    stack.pop_back();
    // The whole curve is its own first piece; halves are copies over their ranges.
    CRefPtr<CCurve2d> copy;
    const CCurve2d* piece = &curve;
    if (s.depth > 0) {
      copy = CRefPtr<CCurve2d>(curve.Clone());
      copy->SetRange(s.a, s.b);
      piece = copy.Get();
    }
    CurveCone cone = ConeOf(*piece);
    if (s.depth < kPieceDepth && !(cone.angle < kPieceCone)) {
      double m = 0.5 * (s.a + s.b);
      stack.push_back({m, s.b, s.depth + 1});
      stack.push_back({s.a, m, s.depth + 1});
      continue;
    }
    CBox2<double> b;
    Pt axis(cone.x, cone.y), hull[4];
    double l = axis.Length();
    bool hulled = cone.angle < kPieceCone && l > 0 &&
                  ConeHull(piece->StartPoint(), piece->EndPoint(), axis / l, cone.angle, hull);
    if (hulled)
      for (const Pt& p : hull) b.Add(p);
    else
      b = piece->Box();
    if (!IsFinite(b.min) || !IsFinite(b.max)) return false;
    add(piece, b, &cone, hulled ? hull : nullptr);
    if (copy) m_pieces.push_back(copy);
  }
  return true;
}

bool CrossingTest::Build(const std::vector<const CCoedgeList*>& loops) {
  size_t total = 0;
  for (const CCoedgeList* loop : loops)
    if (loop) total += loop->CoedgeCount();
  m_elems.reserve(total);
  for (const CCoedgeList* loop : loops) {
    if (!loop) continue;
    int first = static_cast<int>(m_elems.size());
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCurve2d* c = loop->GetCurve(k);
      if (!c) continue;
      if (!AddCurve(*c)) return false;
      // An arc of more than a full turn lies on itself.
      if (c->Type() == kCurve2dArc) {
        double r = static_cast<const CArc2d*>(c)->Radius();
        if (c->EndT() - c->StartT() > 2 * kPi * r * (1 + 1e-12) + m_tol) return false;
      }
    }
    int last = static_cast<int>(m_elems.size());
    for (int e = first; e < last; ++e) {
      m_elems[e].first = first;
      m_elems[e].last = last;
    }
  }
  return true;
}

Place CrossingTest::PlaceOf(int e, double t, const Pt& p) const {
  const Element& el = m_elems[e];
  int before = Prev(e);
  double dEnd = (p - el.end).Length(), dStart = (p - el.start).Length();
  bool atEnd = dEnd <= m_tol + Gap(e);
  bool atStart = dStart <= m_tol + Gap(before);
  if (atEnd && (!atStart || dEnd <= dStart)) return {e, el.curve->EndT(), true};
  if (atStart) return {before, m_elems[before].curve->EndT(), true};
  return {e, t, false};
}

double CrossingTest::Distance(int e, const Pt& q) const {
  dist::Nearest2 n;
  return dist::NearestOnCurve(*m_elems[e].curve, q, n) ? n.distance : INFINITY;
}

Pt CrossingTest::Tangent(int e, double t) const {
  const Element& el = m_elems[e];
  return UnitOr(el.curve->GetFirstDer(t), UnitOr(el.end - el.start, Pt(1, 0)));
}

// The directions from the joint at the start (or end) of an element to its points: the
// direction of base (of any length) turned by offset (radians, counter-clockwise) is the middle
// one, and they spread by half on either side of it. A line has one direction; seen from an
// end, an arc's points lie turned from its tangent by half their sweep (the inscribed angle); a
// piece of a free-form curve runs within its tangent cone (narrower than a right angle), so the
// chords from its start lie in that cone and those from its end in the opposite one. False for
// a piece without its cone.
bool Directions(const Element& el, bool atStart, Pt& base, double& offset, double& half) {
  const CCurve2d& c = *el.curve;
  if (el.half >= 0) {
    base = atStart ? el.axis : el.axis * -1.0;
    offset = 0;
    half = el.half;
    return true;
  }
  if (c.Type() == kCurve2dLine) {
    base = atStart ? el.end - el.start : el.start - el.end;
    offset = half = 0;
    return base.SquareLength() > 0;
  }
  if (c.Type() != kCurve2dArc) return false;
  const CArc2d& arc = static_cast<const CArc2d&>(c);
  half = 0.25 * (c.EndT() - c.StartT()) / arc.Radius();
  base = atStart ? c.StartVt() : c.EndVt() * -1.0;
  offset = (atStart ? 1 : -1) * arc.ClockSign() * half;
  return std::isfinite(half) && base.SquareLength() > 0;
}

// True when element e and the next one leave their joint in directions so far apart that they
// cannot meet anywhere else.
bool CrossingTest::ApartAtJoint(int e) const {
  Pt b1, b2;
  double o1, h1, o2, h2;
  if (!Directions(m_elems[e], false, b1, o1, h1) || !Directions(m_elems[Next(e)], true, b2, o2, h2))
    return false;
  double cross = b1.Cross(b2), dot = b1 * b2;
  if (h1 == 0 && h2 == 0) return !(dot > 0 && std::fabs(cross) <= kApartAngle * dot);
  double d = std::fabs(std::remainder(std::atan2(cross, dot) + o2 - o1, 2 * kPi));
  return d - h1 - h2 > kApartAngle;
}

// True when e and f are lines and one lies wholly farther than the tolerance on one side of
// the other's carrier.
bool CrossingTest::LinesApart(int e, int f) const {
  const Element& a = m_elems[e];
  const Element& b = m_elems[f];
  if (!a.line || !b.line) return false;
  auto oneSide = [&](const Element& u, const Element& v) {
    Pt d = v.end - v.start;
    double l = d.Length();
    if (!(l > 0)) return false;
    double s0 = d.Cross(u.start - v.start) / l, s1 = d.Cross(u.end - v.start) / l;
    return (s0 > m_tol && s1 > m_tol) || (s0 < -m_tol && s1 < -m_tol);
  };
  return oneSide(a, b) || oneSide(b, a);
}

// True when e and f are an arc and an arc or a line that keep farther apart than the tolerance
// everywhere: circles apart or one inside the other with room to spare, a segment beyond the
// circle or (both ends, so all of it) well inside it.
bool CrossingTest::CirclesApart(int e, int f) const {
  const Element& a = m_elems[e];
  const Element& b = m_elems[f];
  const CArc2d* ca = a.curve->Type() == kCurve2dArc ? static_cast<const CArc2d*>(a.curve) : nullptr;
  const CArc2d* cb = b.curve->Type() == kCurve2dArc ? static_cast<const CArc2d*>(b.curve) : nullptr;
  if (!ca && !cb) return false;
  if (ca && cb) {
    double d = (ca->CenterPt() - cb->CenterPt()).Length();
    double r1 = ca->Radius(), r2 = cb->Radius();
    return d > r1 + r2 + m_tol || d + std::min(r1, r2) + m_tol < std::max(r1, r2);
  }
  const CArc2d& arc = ca ? *ca : *cb;
  const Element& line = ca ? b : a;
  if (!line.line) return false;
  Pt c = arc.CenterPt();
  double r = arc.Radius();
  Pt d = line.end - line.start;
  double l2 = d.SquareLength();
  double s = l2 > 0 ? std::clamp((c - line.start) * d / l2, 0.0, 1.0) : 0.0;
  double nearest = (line.start + d * s - c).Length();
  double farthest = std::max((line.start - c).Length(), (line.end - c).Length());
  return nearest > r + m_tol || farthest + m_tol < r;
}

// True when the convex hulls of e and f (a piece of a free-form curve among them) lie farther
// apart than the tolerance across one of their sides.
bool CrossingTest::HullsApart(int e, int f) const {
  const Element& a = m_elems[e];
  const Element& b = m_elems[f];
  if (!a.hullSize || !b.hullSize || (a.hullSize == 2 && b.hullSize == 2)) return false;
  auto separated = [&](const Pt& d) {
    double l = d.Length();
    if (!(l > 0)) return false;
    Pt n = d.Perp() / l;
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 2; ++k) {
      const Element& el = k ? b : a;
      for (int i = 0; i < el.hullSize; ++i) {
        double x = n * el.hull[i];
        lo[k] = std::min(lo[k], x);
        hi[k] = std::max(hi[k], x);
      }
    }
    return lo[1] > hi[0] + m_tol || lo[0] > hi[1] + m_tol;
  };
  for (const Element* el : {&a, &b})
    for (int i = 0; i + (el->hullSize == 2 ? 1 : 0) < el->hullSize; ++i)
      if (separated(el->hull[(i + 1) % el->hullSize] - el->hull[i])) return true;
  return false;
}

// Consecutive elements e (then f) meeting again at (t1, t2): the lobe between that meeting and
// their shared joint is e over [t1, end] and f over [start, t2]. True when it is wider than
// the tolerance somewhere, so that the meeting is a second one and not the joint drawn out by
// a near tangency.
bool CrossingTest::LobeSeparated(int e, double t1, int f, double t2) const {
  const CCurve2d& a = *m_elems[e].curve;
  const CCurve2d& b = *m_elems[f].curve;
  for (double s : {0.25, 0.5, 0.75}) {
    if (Distance(f, a.GetPoint(t1 + s * (a.EndT() - t1))) > m_tol) return true;
    if (Distance(e, b.GetPoint(b.StartT() + s * (t2 - b.StartT()))) > m_tol) return true;
  }
  return false;
}

// The elements of b's pass and up to kWindowReach more on each side, in chain order, without
// those of a's pass; empty when the two passes share an element.
std::vector<int> CrossingTest::Window(const Place& b, const Place& a) const {
  auto inA = [&](int e) { return e == a.elem || (a.joint && e == Next(a.elem)); };
  std::vector<int> w{b.elem};
  if (b.joint && Next(b.elem) != b.elem) w.push_back(Next(b.elem));
  for (int e : w)
    if (inA(e)) return {};
  auto taken = [&](int e) { return std::find(w.begin(), w.end(), e) != w.end(); };
  for (int k = 0; k < kWindowReach; ++k) {
    int before = Prev(w.front());
    if (inA(before) || taken(before)) break;
    w.insert(w.begin(), before);
  }
  for (int k = 0; k < kWindowReach; ++k) {
    int after = Next(w.back());
    if (inA(after) || taken(after)) break;
    w.push_back(after);
  }
  return w;
}

// The side of the window's chain that q lies on: +1 left, -1 right, 0 undecided; inBand when
// q lies within the tolerance of the chain.
int CrossingTest::SideOf(const Pt& q, const std::vector<int>& window, bool& inBand) const {
  int best = -1;
  dist::Nearest2 near;
  for (int i = 0; i < static_cast<int>(window.size()); ++i) {
    dist::Nearest2 n;
    if (dist::NearestOnCurve(*m_elems[window[i]].curve, q, n) &&
        (best < 0 || n.distance < near.distance)) {
      best = i;
      near = n;
    }
  }
  inBand = best < 0 || near.distance <= m_tol;
  if (inBand) return 0;
  int g = window[best];
  Pt w = q - near.point;
  // The nearest point at a joint of the window: the side is the sector between the two
  // curves (left is the turn from the outgoing tangent counter-clockwise to the incoming one
  // reversed).
  double close = 1e-7 * near.distance;
  int in = -1, out = -1;
  if ((near.point - m_elems[g].end).Length() <= close &&
      best + 1 < static_cast<int>(window.size())) {
    in = g;
    out = window[best + 1];
  } else if ((near.point - m_elems[g].start).Length() <= close && best > 0) {
    in = window[best - 1];
    out = g;
  }
  if (in >= 0) {
    Pt din = Tangent(in, m_elems[in].curve->EndT());
    Pt dout = Tangent(out, m_elems[out].curve->StartT());
    double a = Angle(dout);
    double back = TurnCcw(a, Angle(din * -1.0));
    double turn = TurnCcw(a, Angle(w));
    if (back == 0) return 0;  // a cusp: no sector on the left
    return turn < back ? 1 : -1;
  }
  double s = Tangent(g, near.t).Cross(w);
  return s > 0 ? 1 : (s < 0 ? -1 : 0);
}

// Walks a's pass from the meeting forward (dir +1) or backward (-1) and answers the side of
// the window where it first leaves the tolerance band; 0 when it stays in the band, runs into
// the window or goes round its whole loop.
int CrossingTest::BranchSide(const Place& a, int dir, const std::vector<int>& window) const {
  auto inWindow = [&](int e) { return std::find(window.begin(), window.end(), e) != window.end(); };
  int e = a.elem;
  double t = a.t;
  if (a.joint) {
    if (dir > 0) {
      e = Next(a.elem);
      t = m_elems[e].curve->StartT();
    } else {
      t = m_elems[e].curve->EndT();
    }
  }
  double step = m_tol;  // the distance still to go before the next sample, mm
  double reach = m_tol;
  int entered = 0;
  int count = m_elems[e].last - m_elems[e].first;
  for (int k = 0; k < kWalkSamples; ++k) {
    const CCurve2d& c = *m_elems[e].curve;
    double bound = dir > 0 ? c.EndT() : c.StartT();
    double left = c.Length(t, bound);
    Pt q;
    if (step < left) {
      // Lines and arcs are parameterised by length; other pieces by the share of the length.
      bool byLength = c.Type() == kCurve2dLine || c.Type() == kCurve2dArc;
      t += byLength ? dir * step : (bound - t) * (step / left);
      q = c.GetPoint(t);
      reach *= 2;
      step = reach;
    } else {
      // The element's end is a sample of its own; the walk goes on in the next element.
      step -= left;
      q = c.GetPoint(bound);
      int next = dir > 0 ? Next(e) : Prev(e);
      if (inWindow(next) || ++entered >= count) {
        bool inBand;
        int side = SideOf(q, window, inBand);
        return inBand ? 0 : side;
      }
      e = next;
      t = dir > 0 ? m_elems[e].curve->StartT() : m_elems[e].curve->EndT();
    }
    bool inBand;
    int side = SideOf(q, window, inBand);
    if (!inBand) return side;
  }
  return 0;
}

// Whether a's pass leaves b's chain on both sides.
bool CrossingTest::PassesOver(const Place& a, const Place& b) const {
  std::vector<int> window = Window(b, a);
  if (window.empty()) return false;
  int in = BranchSide(a, -1, window);
  return in != 0 && in * BranchSide(a, 1, window) < 0;
}

// A meeting of a's pass and b's pass that is no joint of consecutive elements: a crossing when
// either pass leaves the other's chain on both sides. Both are walked: a curve passing under
// the apex of a V of two neighbours within the other's reach sees the V on one side, while
// each arm of the V crosses the curve.
bool CrossingTest::PassesCross(const Place& a, const Place& b) const {
  return PassesOver(a, b) || PassesOver(b, a);
}

bool CrossingTest::PairCrosses(int e, int f) {
  if (Consecutive(e, f)) {
    if ((Next(e) != f || ApartAtJoint(e)) && (Next(f) != e || ApartAtJoint(f))) return false;
  } else if (LinesApart(e, f) || CirclesApart(e, f) || HullsApart(e, f)) {
    return false;
  }
  CCurvCurvInt* list = nullptr;
  m_isect.Intersect(m_elems[e].curve, m_elems[f].curve, &list);
  bool crossing = false;
  for (CCurvCurvInt* r = list; r && !crossing; r = r->next) {
    if (r->kind == 1) {
      crossing = m_elems[e].curve->Length(r->t1, r->t1End) > m_tol;
      continue;
    }
    Place pa = PlaceOf(e, r->t1, r->point1);
    Place pb = PlaceOf(f, r->t2, r->point2);
    if (pa.joint && pb.joint && pa.elem == pb.elem) continue;
    if (Consecutive(e, f)) {
      bool afterE = Next(e) == f, afterF = Next(f) == e;
      if ((afterE && (IsJointAfter(pa, e) || IsJointAfter(pb, e))) ||
          (afterF && (IsJointAfter(pa, f) || IsJointAfter(pb, f))))
        continue;
      // Their other ends at one place: two vertices that touch or cross.
      if (pa.joint && pb.joint) {
        crossing = PassesCross(pa, pb);
        continue;
      }
      // A second meeting of neighbours; with two shared joints (a loop of two elements) the
      // lobes towards both must be wide for it to count.
      bool wide = true;
      if (afterE) wide = LobeSeparated(e, r->t1, f, r->t2);
      if (wide && afterF) wide = LobeSeparated(f, r->t2, e, r->t1);
      crossing = wide;
      continue;
    }
    crossing = PassesCross(pa, pb);
  }
  CCurvCurvIntersector::ClearCurvCurvInt(list);
  return crossing;
}

bool CrossingTest::AnyCrossing() {
  return AnyBoxPair(
      static_cast<int>(m_elems.size()),
      [&](int e) -> const CBox2<double>& { return m_elems[e].box; },
      [&](int e, int f) { return PairCrosses(e, f); });
}

// Loops of lines only, judged as CrossingTest judges them where that is cheap, without
// building it: the same elements (lines longer than the tolerance, boxes grown by half of it),
// and every pair whose boxes meet cleared as neighbours leaving their joint apart or as lines
// beyond the tolerance on one side of each other. kClear when every pair is clear, kCrossing
// for a line that is not finite, kUndecided when some pair needs the intersector (or a curve
// is no line). Every pair CrossingTest would take to the intersector is one left undecided
// here, so a clear verdict is its verdict.
enum class LinesVerdict { kClear, kCrossing, kUndecided };

LinesVerdict JudgeLines(const std::vector<const CCoedgeList*>& loops, double tol) {
  struct Line {
    Pt start, end;
    CBox2<double> box;
    int first, last;
  };
  size_t total = 0;
  for (const CCoedgeList* loop : loops)
    if (loop) total += loop->CoedgeCount();
  // A line's points and box, as its own GetPoint and Box give them. A curve of another class
  // leaves the loops undecided; a line that is not finite makes them cross (CrossingTest fails
  // on it as well, whatever else the loops hold).
  std::vector<Line> lines;
  lines.reserve(total);
  for (const CCoedgeList* loop : loops) {
    if (!loop) continue;
    int first = static_cast<int>(lines.size());
    for (int k = 0; k < loop->CoedgeCount(); ++k) {
      const CCurve2d* curve = loop->GetCurve(k);
      if (!curve) continue;
      if (typeid(*curve) != typeid(CLine2d)) return LinesVerdict::kUndecided;
      const CLine2d& c = *static_cast<const CLine2d*>(curve);
      CInterval<double> range = c.GetRange();
      Pt a = c.Pos() + c.Dir() * range.low, b = c.Pos() + c.Dir() * range.high;
      if (!IsFinite(a) || !IsFinite(b) || !std::isfinite(range.low) || !std::isfinite(range.high))
        return LinesVerdict::kCrossing;
      if (!((b - a).Length() > tol) && !(c.ApprLength() > tol)) continue;
      CBox2<double> box;
      box.Add(a);
      box.Add(b);
      box.Enlarge(0.5 * tol);
      lines.push_back({a, b, box, first, 0});
    }
    int last = static_cast<int>(lines.size());
    for (int e = first; e < last; ++e) lines[e].last = last;
  }
  auto next = [&](int e) { return e + 1 < lines[e].last ? e + 1 : lines[e].first; };
  // Neighbours apart at their joint: the direction back along e and the one along the next
  // line do not fold onto each other (ApartAtJoint for two lines).
  auto apart = [&](int e) {
    const Line& a = lines[e];
    const Line& b = lines[next(e)];
    Pt b1 = a.start - a.end, b2 = b.end - b.start;
    if (!(b1.SquareLength() > 0) || !(b2.SquareLength() > 0)) return false;
    double cross = b1.Cross(b2), dot = b1 * b2;
    return !(dot > 0 && std::fabs(cross) <= kApartAngle * dot);
  };
  // One line wholly beyond the tolerance on one side of the other's carrier (LinesApart).
  auto oneSide = [&](const Line& u, const Line& v) {
    Pt d = v.end - v.start;
    double l = d.Length();
    if (!(l > 0)) return false;
    double s0 = d.Cross(u.start - v.start) / l, s1 = d.Cross(u.end - v.start) / l;
    return (s0 > tol && s1 > tol) || (s0 < -tol && s1 < -tol);
  };
  // True for a pair that stays undecided.
  auto undecided = [&](int e, int f) {
    bool eThenF = next(e) == f, fThenE = next(f) == e;
    if (eThenF || fThenE) return !((!eThenF || apart(e)) && (!fThenE || apart(f)));
    return !(oneSide(lines[e], lines[f]) || oneSide(lines[f], lines[e]));
  };
  bool open = AnyBoxPair(
      static_cast<int>(lines.size()), [&](int e) -> const CBox2<double>& { return lines[e].box; },
      undecided);
  return open ? LinesVerdict::kUndecided : LinesVerdict::kClear;
}

}  // namespace

bool LoopsCross(const std::vector<const CCoedgeList*>& loops, double tol) {
  if (!std::isfinite(tol)) return true;
  double t = tol > 0 ? tol : 1e-12;
  LinesVerdict lines = JudgeLines(loops, t);
  if (lines != LinesVerdict::kUndecided) return lines == LinesVerdict::kCrossing;
  CrossingTest test(t);
  if (!test.Build(loops)) return true;
  return test.AnyCrossing();
}

LoopRegion::LoopRegion(const CCoedgeList& loop) {
  for (int k = 0; k < loop.CoedgeCount(); ++k) {
    const CCurve2d* c = loop.GetCurve(k);
    if (!c) continue;
    m_curves.push_back(c);
    m_boxes.push_back(c->Box());
    m_box.Add(m_boxes.back());
    m_starts.push_back(c->StartPoint());
  }
}

int LoopRegion::Position(const Pt& p, double tol) const {
  if (!IsFinite(p)) return 0;
  // The polygon of the curves' starts winds about p as the loop does, but for the curves
  // whose box holds p: each of those adds the turns between it and its chord.
  double extra = 0;
  bool onChord = false;
  for (size_t k = 0; k < m_curves.size(); ++k) {
    if (!m_boxes[k].Contains(p, tol)) continue;
    const CCurve2d& c = *m_curves[k];
    dist::Nearest2 n;
    if (dist::NearestOnCurve(c, p, n) && n.distance <= tol) return 2;
    Pt a = c.StartPoint() - p, b = c.EndPoint() - p;
    double cross = a.Cross(b);
    onChord = onChord || (std::fabs(cross) <= 1e-12 * a.Length() * b.Length() && a * b <= 0);
    extra += classify::WindingAngle(c, p) - std::atan2(cross, a * b);
  }
  double turns;
  if (onChord) {
    // p on a chord: the polygon's count is not defined there, add the curves' angles instead.
    double sum = 0;
    for (const CCurve2d* c : m_curves) sum += classify::WindingAngle(*c, p);
    turns = sum / (2 * kPi);
  } else {
    turns = WindingNumber(m_starts, p) + extra / (2 * kPi);
  }
  return std::fabs(turns) > 0.5 ? 1 : 0;
}

bool LoopRegion::Contains(const CCoedgeList& a, double tol) const {
  if (m_curves.empty()) return false;
  // Start points first, then middles: the first point off the loop decides.
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < a.CoedgeCount(); ++k) {
      const CCurve2d* c = a.GetCurve(k);
      if (!c) continue;
      Pt p = pass == 0 ? c->StartPoint() : c->GetPoint(c->GetRange().Middle());
      if (!IsFinite(p) || !m_box.Contains(p, tol)) return false;
      int position = Position(p, tol);
      if (position != 2) return position == 1;
    }
  }
  return false;
}

double LoopsScale(const std::vector<const CCoedgeList*>& loops) {
  CBox2<double> box;
  for (const CCoedgeList* l : loops)
    if (l) box.Add(l->Box());
  double d = box.Diagonal();
  return std::isfinite(d) ? d : 0.0;
}

}  // namespace ormo::planar
