// Event geometry: slope-weighted bisectors, edge-event candidates and the split candidates of a
// reflex vertex.
//
// An edge with slope angle a moves inward by 1/tan(a) per unit of height. Two edges meet along
// the direction k·d2 - d1 (k = tan(a2)/tan(a1)) from their corner, d1 and d2 their unit
// directions; with equal slopes that is the ordinary angle bisector d2 - d1.
//
// The temporary lines are local objects: nothing here allocates a kernel object that outlives
// the call.

#include <algorithm>
#include <limits>

#include "skeleton/skeleton_internal.h"

namespace ormo {

using namespace skeleton;

namespace {

CVec2<double> Rotated(const CVec2<double>& v, double angle) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

bool IsArc(const ssEdge* e) {
  return e && e->source && e->source->curve && e->source->curve->Type() == kCurve2dArc;
}

}  // namespace

// An edge that stands still (vertical, or nearly so) gives no height on its line: there its
// tangent multiplies the rounding of every distance. Its ends slide along it (nearly), each
// where it meets the offset of a neighbour, and it collapses where the slope planes of its two
// neighbours meet its own. That point is solved for directly: the heights over the three
// planes are linear in the plan position, h_i(X) = g_i·X + c_i, and the two equations are
// written against the plane of the neighbour that moves (the least steep), which keeps them
// well conditioned however steep the others are; the height is read over that plane. Two walls
// meeting at a corner are handled alike: the corner is where the other neighbour's plane
// reaches both.
bool Engine::VerticalEdgeCollapse(const ssVertex* a, const ssVertex* b, const ssEdge* E,
                                  CVec2<double>& P, double& height) const {
  const ssEdge* La = a->leftEdge;
  const ssEdge* Rb = b->rightEdge;
  if (!E || !E->line || !La || !Rb || !La->line || !Rb->line) return false;
  if (StandsStill(La) && StandsStill(Rb)) return false;
  const ssEdge* M = StandsStill(La) ? Rb : StandsStill(Rb) ? La : La->slope <= Rb->slope ? La : Rb;
  const ssEdge* A = M == La ? E : La;
  const ssEdge* B = M == Rb ? E : Rb;
  struct Plane {
    CVec2<double> g;
    double c;
  };
  auto plane = [](const ssEdge* e) {
    CVec2<double> d = Unit(e->line->Dir());
    CVec2<double> g(-d.y * e->slope, d.x * e->slope);
    return Plane{g, -g.Dot(e->line->Pos())};
  };
  const Plane pm = plane(M);
  const Plane pa = plane(A);
  const Plane pb = plane(B);
  // (g_M - g_A)·X = c_A - c_M and (g_M - g_B)·X = c_B - c_M.
  const CVec2<double> r1 = pm.g - pa.g;
  const CVec2<double> r2 = pm.g - pb.g;
  const double e1 = pa.c - pm.c;
  const double e2 = pb.c - pm.c;
  const double det = r1.Cross(r2);
  if (!(std::fabs(det) > 1e-12 * r1.Length() * r2.Length())) return false;
  const CVec2<double> X((e1 * r2.y - e2 * r1.y) / det, (r1.x * e2 - r2.x * e1) / det);
  const double h = pm.g.Dot(X) + pm.c;
  // The meeting must not lie below where the ends already are.
  const double now = std::max(a->height, b->height);
  if (!std::isfinite(h) || !IsFinite(X) || h < now - kQueueTolerance || h < -m_distEpsilon) {
    return false;
  }
  P = X;
  height = std::max(h, 0.0);
  return true;
}

// The bisector at a proper corner. Its direction is that of k1·d1 - k2·d2 (up to sign), along
// which the heights over the two edges' lines stay equal. Its sign is the one along which the
// vertex rises, that is leaves both lines to their left: the vertex moves away from where the
// two lines meet, whether that is ahead of it along its edges (a corner an edge collapse made
// convex) or behind it (a reflex corner made by an event).
static CVec2<double> CornerBisector(const ssEdge* L, const ssEdge* R, const CVec2<double>& d1,
                                    const CVec2<double>& d2, double parallelEpsilon) {
  double a1 = L->source->angle;
  double a2 = R->source->angle;
  CVec2<double> w;
  const bool stillL = L->source->vertical;  // a wall: it stands still (kWallSlope)
  const bool stillR = R->source->vertical;
  if (stillL != stillR) {
    // Beside a wall the vertex runs along the wall's line: its heights over the wall's line
    // stay 0 only there. The weighed sum leans off the line by the ratio of the slopes (1e-9
    // for a wall), which over metres puts nodes microns off the wall's plane. Edges made steep
    // without the flag keep the weighed sum.
    w = stillR ? d2 : -d1;
  } else if (DoubleIsEqual(a1, a2, parallelEpsilon)) {
    w = d2 - d1;
  } else {
    w = d2 * (R->slope / L->slope) - d1;
  }
  w = Unit(w);
  // The rate at which w leaves the two lines, each weighed by its slope; the lines are not
  // parallel, so the larger of the two carries the sign.
  double rise1 = L->slope * d1.Cross(w);
  double rise2 = R->slope * d2.Cross(w);
  double rise = std::fabs(rise1) >= std::fabs(rise2) ? rise1 : rise2;
  if (rise < 0) w = -w;
  return w;
}

CVec2<double> Engine::WeightedBisector(ssVertex* v) { return SlopeBisector(v, false); }

CVec2<double> Engine::WeightedBisectorVertical(ssVertex* v) {
  // The collinear mode makes a vertex between collinear edges move perpendicular to them
  // whatever their slopes and flags.
  return SlopeBisector(v, m_collinearMode != 0);
}

CVec2<double> Engine::SlopeBisector(ssVertex* v, bool perpendicularToCollinear) {
  const ssEdge* L = v->leftEdge;
  const ssEdge* R = v->rightEdge;
  if (!L || !R || !L->line || !R->line) return v->bisector;
  const double pe = m_parallelEpsilon;
  CVec2<double> d1 = L->line->EndVt();
  CVec2<double> d2 = R->line->StartVt();
  double a1 = L->source->angle;
  double a2 = R->source->angle;
  CVec2<double> b;
  if ((d1 - d2).SquareLength() <= pe * pe) {
    if (perpendicularToCollinear || DoubleIsEqual(a1, a2, pe)) {
      CVec2<double> w = d2 - d1;
      if (w.SquareLength() <= g_DistEpsilon * g_DistEpsilon) w = d2.Perp();
      b = Unit(w);
    } else if (L->source->vertical) {
      b = -d1;
    } else if (R->source->vertical) {
      b = d2;
    } else if (v->eventEdge && v->eventEdge->source && v->eventEdge->source->perpendicular) {
      // A vertex without an event edge (an input vertex changed by a handler) reads the flag
      // as clear.
      b = d2.Perp();
    } else {
      // Collinear edges of different slopes: their faces meet only along the common line, so
      // the vertex runs almost along it, turned by a tiny angle towards the region.
      double theta = std::min(g_AngleEpsilon, m_distEpsilon / R->line->Length());
      CVec2<double> d2r = Rotated(d2, theta);
      double k = R->slope / L->slope;
      CVec2<double> w = Unit(d2r * k - d1);
      if (a2 > a1) w = Rotated(w, -theta);
      b = w;
    }
  } else if (Parallel2d(d1, d2, pe)) {
    b = d2;
  } else {
    b = CornerBisector(L, R, d1, d2, pe);
  }
  v->bisector = b;
  return b;
}

CVec2<double> Engine::UpdateBisector(ssVertex* v) {
  bool vertical = (v->leftEdge && v->leftEdge->source && v->leftEdge->source->vertical) ||
                  (v->rightEdge && v->rightEdge->source && v->rightEdge->source->vertical);
  return vertical ? WeightedBisectorVertical(v) : WeightedBisector(v);
}

ssVertex* Engine::EdgeCandidate(ssVertex* a, ssVertex* b, bool atB) {
  if (!a || !b) return nullptr;
  ssVertex* c = new ssVertex;
  c->prev = a;
  c->next = b;
  c->eventEdge = atB ? a->rightEdge : b->leftEdge;
  c->leftEdge = a->leftEdge;
  c->rightEdge = b->rightEdge;
  c->isNode = true;
  c->type = ssVertex::kEdgeEvent;

  if (StandsStill(c->eventEdge)) {
    CVec2<double> P;
    double h = 0;
    if (!VerticalEdgeCollapse(a, b, c->eventEdge, P, h)) {
      c->height = DBL_MAX;
      UpdateBisector(c);
      return c;
    }
    const ssVertex* v = atB ? b : a;
    c->point = P;
    c->height = h;
    c->secondaryKey = (P - v->point).Length();
    UpdateBisector(c);
    return c;
  }

  const double pe = m_parallelEpsilon;
  const CVec2<double>& ba = a->bisector;
  const CVec2<double>& bb = b->bisector;
  CLine2d LA(a->point, a->point + ba);
  CLine2d LB(b->point, b->point + bb);
  LA.Extend(kFar, true);
  LB.Extend(kFar, true);
  bool arcNear =
      IsArc(a->leftEdge) || IsArc(b->leftEdge) || IsArc(a->rightEdge) || IsArc(b->rightEdge);

  enum class At { kNone, kA, kB, kMiddle, kCrossing } at = At::kNone;
  bool parallel = Parallel2d(ba, bb, pe);
  CVec2<double> X;
  double ta = 0;
  double tb = 0;
  if (parallel) {
    bool onLA = LA.CalPtPosition(b->point, m_distEpsilon) == 0;
    if (onLA) {
      double u = LB.GetNearestT(a->point, g_DistEpsilon);
      if ((ba - bb).SquareLength() <= pe * pe) {
        // Moving along one line the same way: the event is at the vertex ahead.
        at = LB.StartT() > u ? At::kB : At::kA;
      } else if (!(LB.StartT() > u)) {
        // Moving towards each other. Two vertices of one wavefront can do so only when the edge
        // between them has no length left; when one of them was made clearly higher up (more
        // than the queue tolerance, which the key biases stay well within), it stands where
        // they meet now, and the middle of the two points would lie in the past.
        if (std::fabs(a->height - b->height) > kQueueTolerance) {
          at = a->height > b->height ? At::kA : At::kB;
        } else {
          at = arcNear ? At::kB : At::kMiddle;
        }
      }
    }
  } else if (FirstCrossing(&LA, &LB, g_DistEpsilon, &X, &ta, &tb)) {
    at = At::kCrossing;
  } else if (EndsHavePassed(a, b, c->eventEdge)) {
    // The edge collapsed just below the later end, whose own event was taken first among
    // events the queue holds equal: it goes at once, where that end stands.
    at = a->height > b->height ? At::kA : At::kB;
  }

  if (at == At::kNone) {
    c->height = DBL_MAX;
    if (parallel) {
      c->bisector = LB.Dir();
    } else {
      UpdateBisector(c);
    }
    return c;
  }

  const ssVertex* v = atB ? b : a;
  const ssVertex* other = atB ? a : b;
  CVec2<double> P;
  switch (at) {
    case At::kA:
    case At::kB: {
      const ssVertex* chosen = at == At::kA ? a : b;
      P = chosen->point;
      c->secondaryKey = chosen == v ? 0.0 : (a->point - b->point).Length();
      break;
    }
    case At::kMiddle:
      P = (a->point + b->point) * 0.5;
      c->secondaryKey = (a->point - b->point).Length();
      break;
    default: {
      P = X;
      double onRay = atB ? tb : ta;
      if (arcNear) {
        c->secondaryKey = onRay;
      } else if ((X - v->point).SquareLength() <= g_DistEpsilon * g_DistEpsilon) {
        c->secondaryKey = (other->point - X).Length();
      } else {
        c->secondaryKey = onRay;
      }
      break;
    }
  }
  c->point = P;
  c->height = HeightOverEdge(c, P);
  UpdateBisector(c);
  return c;
}

// Events that the queue holds equal (heights within its tolerance) leave in the heap's order, not
// by height. Where many short edges vanish within that tolerance (the chords of a small arc
// collapsing into a corner), an edge can lose both neighbours to events above its own collapse:
// its ends are then made past the point where they met, their bisectors no longer cross ahead,
// and the edge, left in the wavefront, would run backwards from there on. Such an edge is known
// by its direction: at the height where its later end was made its ends stand in the opposite
// order along its line (by more than rounding), and their bisectors, extended back, cross at a
// height between those at which its two ends were made: the older end went through that point,
// and the newer one was made on the far side of it.
bool Engine::EndsHavePassed(const ssVertex* a, const ssVertex* b, const ssEdge* E) const {
  if (!E || !E->line || StandsStill(E)) return false;
  const double low = std::min(a->height, b->height);
  const double H = std::max(a->height, b->height);
  if (!(H < DBL_MAX)) return false;
  CVec2<double> pa;
  CVec2<double> pb;
  if (!PositionAt(a, H, pa) || !PositionAt(b, H, pb)) return false;
  const CVec2<double> u = E->line->Dir() / E->line->Dir().Length();
  const double rounding = 1e-9 * (1 + std::fabs(pa.x) + std::fabs(pa.y));
  if (!((pb - pa).Dot(u) < -rounding)) return false;
  CLine2d LA(a->point, a->point + a->bisector);
  CLine2d LB(b->point, b->point + b->bisector);
  LA.DoubleExtend();
  LB.DoubleExtend();
  double sa = 0;
  double sb = 0;
  if (!LineLineInter(LA, LB, sa, sb)) return false;
  const double hX = E->slope * u.Cross(LA.GetPoint(sa) - E->line->Pos());
  return hX >= low - kQueueTolerance && hX < H - 1e-9 * (1 + H);
}

// Split trials. A reflex vertex is tried against every input edge; the lines that depend on the
// vertex alone (SplitFrame) are made once per vertex, and those of each opposite edge
// (OppositeLines) once per run of InitEvents, so that a trial builds one line only.

bool Engine::MakeSplitFrame(ssVertex* prev, ssVertex* v, ssVertex* next, SplitFrame& frame) const {
  const ssEdge* E1 = v->leftEdge;
  const ssEdge* E2 = v->rightEdge;
  if (!prev || !next || !E1 || !E2 || !E1->start || !E1->end || !E2->start || !E2->end) {
    return false;
  }
  frame.outFull = CLine2d(v->point, next->point);
  frame.inFull = CLine2d(prev->point, v->point);
  frame.outFull.DoubleExtend();
  frame.inFull.DoubleExtend();
  frame.L1 = CLine2d(E1->start->point, E1->end->point);
  frame.L2 = CLine2d(E2->start->point, E2->end->point);
  frame.L1.DoubleExtend();
  frame.L2.DoubleExtend();
  frame.ray = CLine2d(v->point, v->bisector, CInterval<double>(0, kFar));
  frame.rayFull = frame.ray;
  frame.rayFull.DoubleExtend();
  return true;
}

OppositeLines Engine::MakeOppositeLines(const ssEdge* e) {
  OppositeLines lines;
  lines.forward = CLine2d(e->start->point, e->end->point);
  lines.forward.DoubleExtend();
  lines.reversed = lines.forward;
  lines.reversed.Reverse();
  lines.slope = e->slope;
  return lines;
}

void Engine::SplitCandidates(ssVertex* prev, ssVertex* v, ssVertex* next,
                             std::vector<ssVertex*>& out) {
  if (v->convex || m_inputCount == 0) return;
  SplitFrame frame;
  if (!MakeSplitFrame(prev, v, next, frame)) return;
  for (int i = 0; i < m_inputCount; ++i) {
    ssVertex* w = m_vertices[i];
    if (w == prev || w == v) continue;
    ssEdge* e = w->rightEdge;
    if (!e || !e->start || !e->end) continue;
    // The lines made by InitEvents serve while the wavefront is the input's.
    if (static_cast<size_t>(i) < m_opposites.size() && m_edges[i] == e &&
        e->start == e->initialStart && e->end == e->initialEnd) {
      TrySplit(frame, prev, v, next, e, m_opposites[i], out);
    } else {
      TrySplit(frame, prev, v, next, e, MakeOppositeLines(e), out);
    }
  }
}

void Engine::SplitCandidate(ssVertex* prev, ssVertex* v, ssVertex* next, ssVertex* w,
                            std::vector<ssVertex*>& out) {
  if (v->convex || !w) return;
  ssEdge* e = w->rightEdge;
  if (!e || !e->start || !e->end) return;
  SplitFrame frame;
  if (!MakeSplitFrame(prev, v, next, frame)) return;
  TrySplit(frame, prev, v, next, e, MakeOppositeLines(e), out);
}

void Engine::TrySplit(const SplitFrame& frame, ssVertex* prev, ssVertex* v, ssVertex* next,
                      ssEdge* e, const OppositeLines& opposite, std::vector<ssVertex*>& out) {
  if (Parallel2d(opposite.forward.StartVt(), v->bisector, m_parallelEpsilon)) return;
  // Where the extended ray meets the opposite edge's line; the last test of the split point
  // reads it.
  CVec2<double> Y;
  double tY = 0;
  if (!FirstCrossing(&frame.rayFull, &opposite.forward, m_distEpsilon, &Y, &tY, nullptr)) return;

  // P is a point of v's ray, at most the ray tolerance behind v. The region test below asks it
  // to be left of e, not left of e's start vertex's bisector line and left of its end vertex's;
  // the last test of the split point asks it to lie on the side of v where the ray meets e's
  // line, so with that meeting behind v, P lies at v. Each of these is an interval of the
  // ray's parameter; when together they leave no parameter clear of a margin (the ray
  // tolerance and rounding), the trial cannot pass and ends before its lines are made.
  const CVec2<double>& b = v->bisector;
  const ssVertex* s0 = e->start;
  const ssVertex* t0 = e->end;
  bool rev = false;
  bool oriented = false;
  double margin = 2 * m_distEpsilon + 1e-9 * (1 + std::fabs(v->point.x) + std::fabs(v->point.y));
  if (b.SquareLength() > 0.5) {
    double lo = -m_distEpsilon;
    double hi = tY < -margin ? margin : std::numeric_limits<double>::infinity();
    auto keep = [&](double c, double s) { KeepAboveMargin(c, s, margin, lo, hi); };
    CVec2<double> dir = opposite.forward.Dir();
    keep(dir.Cross(v->point - opposite.forward.Pos()), dir.Cross(b));
    if (t0->bisector.SquareLength() > 0.5) {
      keep(t0->bisector.Cross(v->point - t0->point), t0->bisector.Cross(b));
    }
    if (s0->bisector.SquareLength() > 0.5) {
      keep(-s0->bisector.Cross(v->point - s0->point), -s0->bisector.Cross(b));
    }
    if (!(lo < hi)) return;
    // Both orientations of e's line first; when that leaves it open, the orientation itself,
    // which the split point needs anyway.
    if (SplitParameterOutside(frame, v, e, opposite, lo, hi, margin, 0)) return;
    rev = OppositeRunsBackwards(frame.outFull, frame.inFull, opposite.forward);
    oriented = true;
    if (SplitParameterOutside(frame, v, e, opposite, lo, hi, margin, rev ? -1 : 1)) return;
  }
  if (!oriented) rev = OppositeRunsBackwards(frame.outFull, frame.inFull, opposite.forward);
  const CLine2d& Lopp = rev ? opposite.reversed : opposite.forward;
  CVec2<double> P;
  if (!SplitPointOn(frame, v, e, Lopp, Y, P)) return;

  // P must lie in the region that e sweeps: left of e itself, right of (not left of) its start
  // vertex's bisector ray and left of its end vertex's.
  CVec2<double> base = Lopp.Pos();
  bool left1 = IsLeft(base, base + Lopp.Dir(), P);
  if (rev) left1 = !left1;
  const ssVertex* s = e->start;
  const ssVertex* t = e->end;
  if (!left1 || IsLeft(s->point, s->point + s->bisector, P) ||
      !IsLeft(t->point, t->point + t->bisector, P)) {
    return;
  }
  double height;
  if (!StandsStill(e)) {
    CVec2<double> foot(0, 0);
    Lopp.GetPerpPt(P, foot, g_DistEpsilon);
    height = opposite.slope * (P - foot).Length();
  } else {
    // A vertical edge stands still: v meets it where its ray crosses the edge's line, at v's
    // own height there, over a sloped edge of v (a corner of two walls stands still too).
    const ssEdge* own = !StandsStill(v->leftEdge) ? v->leftEdge : v->rightEdge;
    if (StandsStill(own)) return;
    const CLine2d& ownLine = own == v->leftEdge ? frame.L1 : frame.L2;
    CVec2<double> foot(0, 0);
    ownLine.GetPerpPt(P, foot, g_DistEpsilon);
    height = own->slope * (P - foot).Length();
  }
  // The bound is the input's bounding-box diagonal, compared with a height.
  if (!(m_diagonal > height)) return;
  ssVertex* c = new ssVertex;
  c->prev = prev;
  c->next = next;
  c->leftEdge = v->leftEdge;
  c->rightEdge = v->rightEdge;
  c->eventEdge = e;
  c->point = P;
  c->sourceVertex = v;
  c->isNode = true;
  c->height = height;
  out.push_back(c);
}

bool Engine::SplitParameterOutside(const SplitFrame& frame, const ssVertex* v, const ssEdge* e,
                                   const OppositeLines& opposite, double lo, double hi,
                                   double margin, int orientation) const {
  // The split point is where the height over e equals the height over the edge of v that
  // SplitPoint chooses (the one closer to perpendicular to e): on v's ray at the parameter t
  // with T·d_e(t) = K·d_c(t), T and K the tangents of the two slopes and d the signed distances
  // from the two lines. v lies on its edge's line, so d_c(t) = t·s_c, and d_e(t) = c_e + t·s_e;
  // the sign of d_e follows the orientation of e's line: orientation 1 (forward) or -1
  // (reversed) when it is known, 0 to try both. When the parameter lies clearly outside
  // [lo, hi] for the orientations tried, the region test cannot pass. Near a tie of the choice, or
  // where the parameter is ill conditioned, nothing is decided here.
  CVec2<double> u1 = frame.L1.Dir();
  CVec2<double> u2 = frame.L2.Dir();
  CVec2<double> uo = opposite.forward.Dir();
  double c1 = std::fabs(u1.Dot(uo));
  double c2 = std::fabs(uo.Dot(u2));
  const bool stillEdge = StandsStill(v->leftEdge) != StandsStill(v->rightEdge);
  if (!stillEdge && !(std::fabs(c1 - c2) > 1e-9)) return false;
  bool useRight = stillEdge ? StandsStill(v->leftEdge) : c2 < c1;
  const CVec2<double>& uc = useRight ? u2 : u1;
  const ssEdge* ec = useRight ? v->rightEdge : v->leftEdge;
  double T = opposite.slope;
  // Nearly equal slopes weigh the corner evenly, as SplitPoint does.
  double K = DoubleIsEqual(e->source->angle, ec->source->angle, m_parallelEpsilon) ? T : ec->slope;
  const CVec2<double>& b = v->bisector;
  double sc = uc.Cross(b);
  double ce = uo.Cross(v->point - opposite.forward.Pos());
  double se = uo.Cross(b);
  auto outside = [&](double num, double den) {
    if (!(std::fabs(den) > 1e-6 * (std::fabs(K * sc) + std::fabs(T * se)))) return false;
    double t = num / den;
    double m = 1e-5 * std::fabs(t) + 2 * m_distEpsilon + margin;
    return t < lo - m || t > hi + m;
  };
  bool forward = orientation < 0 || outside(T * ce, K * sc - T * se);
  bool reversed = orientation > 0 || outside(-T * ce, K * sc + T * se);
  return forward && reversed;
}

bool Engine::OrientOppositeLine(CLine2d* outLine, CLine2d* inLine, CLine2d*& opposite) {
  // Extending the two lines leaves their directions, which the parallel tests read.
  outLine->DoubleExtend();
  inLine->DoubleExtend();
  if (!OppositeRunsBackwards(*outLine, *inLine, *opposite)) return false;
  opposite->Reverse();
  return true;
}

bool Engine::OppositeRunsBackwards(const CLine2d& outFull, const CLine2d& inFull,
                                   const CLine2d& opposite) const {
  const double pe = m_parallelEpsilon;
  CVec2<double> dOpp = opposite.Dir();
  // Against a parallel edge of the vertex: reversed when it runs the same way.
  auto sameWay = [&](const CVec2<double>& d) { return (d - dOpp).SquareLength() <= 1e-6; };
  if (Parallel2d(outFull.Dir(), dOpp, pe)) return sameWay(outFull.Dir());
  if (Parallel2d(inFull.Dir(), dOpp, pe)) return sameWay(inFull.Dir());
  double tOut = 0;
  double tIn = 0;
  // Lines found not parallel meet; should rounding say otherwise, the direction rule of the
  // parallel case decides.
  if (!FirstCrossing(&outFull, &opposite, m_distEpsilon, nullptr, nullptr, &tOut)) {
    return sameWay(outFull.Dir());
  }
  if (!FirstCrossing(&inFull, &opposite, m_distEpsilon, nullptr, nullptr, &tIn)) {
    return sameWay(inFull.Dir());
  }
  // Reversed, going along the opposite line the incoming edge's line comes no later than the
  // outgoing edge's.
  return tIn > tOut;
}

bool Engine::SplitPoint(ssVertex* v, ssEdge* e, bool reversed, CVec2<double>& P) {
  if (!v->prev || !v->next || !e->start || !e->end) return false;
  SplitFrame frame;
  if (!MakeSplitFrame(v->prev, v, v->next, frame)) return false;
  OppositeLines opposite = MakeOppositeLines(e);
  const CLine2d& Lo = reversed ? opposite.reversed : opposite.forward;
  CVec2<double> Y;
  if (!FirstCrossing(&frame.rayFull, &Lo, m_distEpsilon, &Y, nullptr, nullptr)) return false;
  return SplitPointOn(frame, v, e, Lo, Y, P);
}

bool Engine::SplitPointOn(const SplitFrame& frame, const ssVertex* v, const ssEdge* e,
                          const CLine2d& Lo, const CVec2<double>& Y, CVec2<double>& P) const {
  double a1 = v->leftEdge->source->angle;
  double a2 = v->rightEdge->source->angle;
  double ao = e->source->angle;
  CVec2<double> u1 = frame.L1.Dir();
  CVec2<double> u2 = frame.L2.Dir();
  CVec2<double> uo = Lo.Dir();
  // The edge of v closer to perpendicular to the opposite edge; ties go to the right edge. The
  // angles' distances from a right angle rise with |cos|, so the cosines decide unless they are
  // too close to tell, when the angles themselves are compared.
  double c1 = std::fabs(u1.Dot(uo));
  double c2 = std::fabs(uo.Dot(u2));
  bool useRight;
  if (StandsStill(v->leftEdge) != StandsStill(v->rightEdge)) {
    // Beside an edge that stands still v slides along that edge's line, and the bisector of a
    // corner with it runs along that line too: the crossing is taken with the other edge.
    useRight = StandsStill(v->leftEdge);
  } else if (std::fabs(c1 - c2) > 1e-9) {
    useRight = c2 < c1;
  } else {
    double theta1 = std::atan2(u1.Cross(uo), u1.Dot(uo));
    double theta2 = std::atan2(uo.Cross(u2), uo.Dot(u2));
    useRight = std::fabs(std::fabs(theta2) - kPi / 2) <= std::fabs(std::fabs(theta1) - kPi / 2);
  }
  CVec2<double> X;
  CVec2<double> w;
  if (useRight) {
    if (!FirstCrossing(&Lo, &frame.L2, m_distEpsilon, &X, nullptr, nullptr)) return false;
    w = DoubleIsEqual(ao, a2, m_parallelEpsilon) ? u2 - uo
                                                 : u2 * (v->rightEdge->slope / e->slope) - uo;
  } else {
    if (!FirstCrossing(&frame.L1, &Lo, m_distEpsilon, &X, nullptr, nullptr)) return false;
    w = DoubleIsEqual(a1, ao, m_parallelEpsilon) ? uo - u1
                                                 : uo * (e->slope / v->leftEdge->slope) - u1;
  }
  // The weighted bisector of the corner where the opposite edge's line meets the chosen edge's.
  w = Unit(w);
  CLine2d R(X, w, CInterval<double>(-kFar, kFar));
  if (!FirstCrossing(&R, &frame.ray, m_distEpsilon, &P, nullptr, nullptr)) return false;
  // P must lie on v's bisector on the side of the opposite edge.
  CVec2<double> uY = Unit(Y - v->point);
  CVec2<double> uP = Unit(P - v->point);
  return (uY - uP).SquareLength() <= 1e-12;
}

}  // namespace ormo
