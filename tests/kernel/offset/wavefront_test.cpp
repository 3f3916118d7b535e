// Scratch checks of the wavefront engine on value types.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "offset/offset_steps.h"

namespace ormo {
namespace wavefront {
namespace {

// The modulo joins the last point back to the first, so pts must not repeat its start.
// Neighbouring points must differ, since normalizing dir divides by the edge length.
PieceLoop Polyline(const std::vector<Vec2>& pts) {
  PieceLoop loop;
  for (size_t i = 0; i < pts.size(); ++i) {
    Piece p;
    p.a = pts[i];
    p.b = pts[(i + 1) % pts.size()];
    p.dir = (p.b - p.a) / (p.b - p.a).Length();
    loop.push_back(p);
  }
  return loop;
}

// A full turn has a equal to b, so the end points alone can't tell it from an empty arc; full and
// the sweep of kTwoPi carry that.
Piece Circle(const Vec2& c, double r, int s) {
  Piece p;
  p.arc = true;
  p.c = c;
  p.r = r;
  p.s = s;
  p.a0 = 0;
  p.sweep = kTwoPi;
  p.full = true;
  p.a = p.b = c + Vec2(r, 0);
  return p;
}

Piece Line(const Vec2& a, const Vec2& b) {
  Piece p;
  p.a = a;
  p.b = b;
  p.dir = (b - a) / (b - a).Length();
  return p;
}

// sweep is a magnitude and s gives its sense. Centre (9,9), r 1, a0 0, sweep kPi / 2 and s 1 run
// from (10,9) to (9,10); the neighbouring pieces must meet those ends.
Piece Arc(const Vec2& c, double r, double a0, double sweep, int s) {
  Piece p;
  p.arc = true;
  p.c = c;
  p.r = r;
  p.s = s;
  p.a0 = a0;
  p.sweep = sweep;
  p.a = c + Vec2(std::cos(a0), std::sin(a0)) * r;
  double a1 = a0 + s * sweep;
  p.b = c + Vec2(std::cos(a1), std::sin(a1)) * r;
  return p;
}

void Dump(const std::vector<PieceLoop>& loops) {
  for (size_t l = 0; l < loops.size(); ++l) {
    std::printf(" loop %zu:\n", l);
    for (const Piece& p : loops[l]) {
      std::printf("   id %d %s (%.6f, %.6f) -> (%.6f, %.6f)", p.id, p.arc ? "arc" : "line", p.a.x,
                  p.a.y, p.b.x, p.b.y);
      if (p.arc) std::printf(" c (%.4f %.4f) r %.6f sweep %.6f", p.c.x, p.c.y, p.r, p.sweep);
      std::printf("\n");
    }
  }
}

// d holds one distance per piece, counted through the loops in order: a square plus a circle needs
// five. A failed run is printed with its error and returns without failing the test.
void Go(const char* name, const std::vector<PieceLoop>& in, const std::vector<double>& d,
        bool open = false) {
  EngineOptions opt;
  opt.open = open;
  opt.contacts = !open;
  StepRun run(opt);
  bool ok = run.Run(in, d);
  std::printf("== %s: ok %d err %d\n", name, ok, static_cast<int>(run.Error()));
  if (!ok) return;
  for (double t : run.EventTimes()) std::printf(" event %.10f\n", t);
  std::vector<StepInterval> iv;
  // A fatal assertion leaves only Go, so the cases after this one still run.
  ASSERT_TRUE(run.Intervals(0.001, iv));
  for (const StepInterval& i : iv) {
    std::printf(" interval [%.6f %.6f] start loops %zu end loops %zu\n", i.s, i.e, i.start.size(),
                i.end.size());
    Dump(i.end);
  }
  std::vector<PieceLoop> fin;
  ASSERT_TRUE(run.Final(fin));
  std::printf(" final:\n");
  Dump(fin);
}

TEST(Wavefront, Scratch) {
  Go("square", {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}, {1, 1, 1, 1});
  Go("E1", {Polyline({{0, 0}, {10, 0}, {10, 9}, {9, 10}, {0, 10}})}, {3, 3, 3, 3, 3});
  Go("E3", {Polyline({{0, 0}, {10, 0}, {10, 2}, {5, 2}, {5, 3}, {0, 3}})}, {0, 0, 0, 0, 2, 0});
  // The corner at (5,0) is straight, yet its two collinear edges get different distances, 0 and 2.
  Go("E8", {Polyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}})}, {0, 2, 0, 0, 0});
  Go("E4", {Polyline({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 3}, {4, 10}, {0, 10}})},
      {1, 1, 1, 1, 1, 1, 1});
  // The circle runs clockwise inside a counterclockwise square, and only it moves: the fifth
  // distance is its own.
  Go("E7", {Polyline({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), {Circle({10, 10}, 2, -1)}},
      {0, 0, 0, 0, -4});
  Go("E6", {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {Circle({3, 5}, 0.5, -1)}},
      {2, 2, 2, 2, 2});
  // The E1 outline with its cut corner replaced by a quarter arc, whose radius 1 is less than the
  // distance 2.
  Go("E2", {{Line({0, 0}, {10, 0}), Line({10, 0}, {10, 9}), Arc({9, 9}, 1, 0, kPi / 2, 1),
             Line({9, 10}, {0, 10}), Line({0, 10}, {0, 0})}},
     {2, 2, 2, 2, 2});
  Go("circle ccw", {{Circle({0, 0}, 5, 1)}}, {2});
  Go("circle cw", {{Circle({0, 0}, 5, -1)}}, {2});
  // The three chains share one tangent path, with distances below the arc's radius of 5, above it,
  // and of opposite sign.
  Go("chain 2", {{Line({0, 0}, {10, 0}), Arc({10, 5}, 5, -kPi / 2, kPi / 2, 1),
                  Line({15, 5}, {15, 10})}},
     {2, 2, 2}, true);
  Go("chain 6", {{Line({0, 0}, {10, 0}), Arc({10, 5}, 5, -kPi / 2, kPi / 2, 1),
                  Line({15, 5}, {15, 10})}},
     {6, 6, 6}, true);
  Go("chain -2", {{Line({0, 0}, {10, 0}), Arc({10, 5}, 5, -kPi / 2, kPi / 2, 1),
                  Line({15, 5}, {15, 10})}},
     {-2, -2, -2}, true);
  Go("hole", {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
              Polyline({{3, 3}, {3, 7}, {7, 7}, {7, 3}})},
     {-1, -1, -1, -1, -1, -1, -1, -1});
  Go("vanish", {Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}, {10, 10, 10, 10});
}

}  // namespace
}  // namespace wavefront
}  // namespace ormo
