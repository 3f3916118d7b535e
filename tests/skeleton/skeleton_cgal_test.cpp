// Side by side with CGAL's interior straight skeleton: with every slope at 45 degrees the two
// must give the same face for every input edge (plan area and highest point). Degenerate input
// may split one CGAL node into several coincident nodes of ours, so faces are compared, not
// node lists.

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_from_polygon_with_holes_2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "skeleton_fixtures.h"
#include "skeleton_shapes.h"

namespace ormo::test {
namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon = CGAL::Polygon_2<K>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

// One face per input edge, in input order (the outer ring, then each hole).
struct FaceSummary {
  double area = -1;  // plan area, mm^2; -1 when the face does not close
  double top = 0;    // height of its highest point, mm
};

Polygon ToPolygon(const Pts& pts) {
  Polygon poly;
  for (const CVec2<double>& p : pts) poly.push_back(K::Point_2(p.x, p.y));
  return poly;
}

std::vector<FaceSummary> CgalFaces(const Shape& shape) {
  PolygonWithHoles pwh(ToPolygon(shape.outer));
  for (const Pts& hole : shape.holes) pwh.add_hole(ToPolygon(hole));
  auto ss = CGAL::create_interior_straight_skeleton_2(pwh, K());
  std::map<std::pair<std::pair<double, double>, std::pair<double, double>>, size_t> edgeIndex;
  size_t index = 0;
  auto addRing = [&](const Pts& ring) {
    for (size_t i = 0; i < ring.size(); ++i) {
      const CVec2<double>& a = ring[i];
      const CVec2<double>& b = ring[(i + 1) % ring.size()];
      edgeIndex[{{a.x, a.y}, {b.x, b.y}}] = index++;
    }
  };
  addRing(shape.outer);
  for (const Pts& hole : shape.holes) addRing(hole);
  std::vector<FaceSummary> faces(index);
  if (!ss) return {};
  for (auto f = ss->faces_begin(); f != ss->faces_end(); ++f) {
    auto contour = f->halfedge()->defining_contour_edge();
    K::Point_2 s = contour->opposite()->vertex()->point();
    K::Point_2 t = contour->vertex()->point();
    auto it = edgeIndex.find({{s.x(), s.y()}, {t.x(), t.y()}});
    if (it == edgeIndex.end()) it = edgeIndex.find({{t.x(), t.y()}, {s.x(), s.y()}});
    if (it == edgeIndex.end()) continue;
    FaceSummary& summary = faces[it->second];
    double area = 0;
    auto h = f->halfedge();
    auto first = h;
    do {
      K::Point_2 p = h->opposite()->vertex()->point();
      K::Point_2 q = h->vertex()->point();
      area += p.x() * q.y() - q.x() * p.y();
      summary.top = std::max(summary.top, h->vertex()->time());
      h = h->next();
    } while (h != first);
    summary.area = std::fabs(area) / 2;
  }
  return faces;
}

std::vector<FaceSummary> OurFaces(const Shape& shape, std::string* problems) {
  SkeletonRun run;
  run.Outer(shape.outer);
  for (const Pts& hole : shape.holes) run.Inner(hole);
  run.Full();
  const ssSkeleton& e = *run.engine;
  ::testing::AssertionResult sound = FacesAreSound(e, 1e-6 * 1000);
  if (!sound) *problems += sound.message();
  std::vector<FaceSummary> faces;
  for (const ssFace* face : e.m_faces) {
    FaceSummary summary;
    std::vector<CVec3<double>> loop = FaceLoop(*face, 1e-6 * 1000);
    if (!loop.empty()) summary.area = std::fabs(PlanArea(loop));
    for (const ssArc& arc : face->arcs) {
      summary.top = std::max({summary.top, arc.first->point3d.z, arc.second->point3d.z});
    }
    faces.push_back(summary);
  }
  return faces;
}

struct Comparison {
  bool agree = false;
  std::string message;
  // Our run missed an event (see MissedEvent).
  bool missedEvent = false;
};

// Signs that the engine missed an event, which leaves its wavefront inconsistent: an event
// popped below one popped before it (its vertices crossed an edge unnoticed), a node outside
// the input's box or above the highest node of the true skeleton, or vertices left in the
// wavefront at the end of the full run. The engine computes split candidates only for the
// input's reflex vertices and only at the start, and keeps one event per vertex, so a reflex
// vertex whose opposite edge changes, a reflex vertex made by an event, or a vertex whose only
// event was the dropped one of two near-equal candidates goes without the event it needs.
bool MissedEvent(const Shape& shape, double trueTop) {
  SkeletonRun run;
  run.Outer(shape.outer);
  for (const Pts& hole : shape.holes) run.Inner(hole);
  ssSkeleton& e = *run.engine;
  e.InitEvents();
  const double diagonal = BoxDiagonal(shape.outer);
  double lo[2] = {1e300, 1e300};
  double hi[2] = {-1e300, -1e300};
  for (const CVec2<double>& p : shape.outer) {
    lo[0] = std::min(lo[0], p.x);
    lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x);
    hi[1] = std::max(hi[1], p.y);
  }
  double highest = -1;
  bool missed = false;
  while (ssVertex* event = e.PopEvent()) {
    bool live = event->height < DBL_MAX &&
                !(event->prev && event->prev->processed && event->next && event->next->processed);
    if (live) {
      missed = missed || event->height < highest - 1e-3;
      missed = missed || event->height > trueTop + 1e-7 * diagonal;
      missed = missed || event->point.x < lo[0] - 1e-6 || event->point.x > hi[0] + 1e-6 ||
               event->point.y < lo[1] - 1e-6 || event->point.y > hi[1] + 1e-6;
      highest = std::max(highest, event->height);
    }
    if (event->type == 1) e.HandleEdgeEvent(event);
    if (event->type == 0) e.HandleSplitEvent(event);
    if (event->type == 3) e.HandleHeightLimitEvent(event);
  }
  return missed || !e.m_active.empty();
}

// Agreement within 1e-7 of the polygon's area (plan areas) and of its diagonal (heights).
Comparison CompareWithCgal(const Shape& shape) {
  Comparison result;
  std::string problems;
  std::vector<FaceSummary> ours = OurFaces(shape, &problems);
  std::vector<FaceSummary> theirs = CgalFaces(shape);
  std::ostringstream out;
  out.precision(12);
  if (ours.size() != theirs.size()) {
    out << ours.size() << " faces, CGAL " << theirs.size() << "; ";
  }
  double area = std::fabs(PlanArea(shape.outer));
  for (const Pts& hole : shape.holes) area -= std::fabs(PlanArea(hole));
  double diagonal = BoxDiagonal(shape.outer);
  double trueTop = 0;
  for (const FaceSummary& f : theirs) trueTop = std::max(trueTop, f.top);
  int bad = 0;
  for (size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    bool areaOk = ours[i].area >= 0 && std::fabs(ours[i].area - theirs[i].area) <= 1e-7 * area;
    bool topOk = std::fabs(ours[i].top - theirs[i].top) <= 1e-7 * diagonal;
    if (areaOk && topOk) continue;
    if (++bad > 4) continue;
    out << "edge " << i << ": area " << ours[i].area << " vs " << theirs[i].area << ", top "
        << ours[i].top << " vs " << theirs[i].top << "; ";
  }
  if (!problems.empty()) {
    out << problems;
    ++bad;
  }
  result.agree = bad == 0 && ours.size() == theirs.size();
  if (!result.agree) {
    result.missedEvent = MissedEvent(shape, trueTop);
    result.message = shape.name + ": " + out.str();
  }
  return result;
}

// One random family: every seed agrees with CGAL except the known differences listed, each of
// which must show a missed event. Returns the number of agreeing seeds.
int CheckFamily(const char* family, uint32_t seeds, const std::vector<uint32_t>& known,
                Shape (*make)(uint32_t seed)) {
  int agreeing = 0;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    Shape shape = make(seed);
    Comparison c = CompareWithCgal(shape);
    bool listed = std::find(known.begin(), known.end(), seed) != known.end();
    if (c.agree) {
      ++agreeing;
      EXPECT_FALSE(listed) << family << " seed " << seed << " now agrees with CGAL";
    } else {
      EXPECT_TRUE(listed) << family << " seed " << seed << " differs: " << c.message;
      EXPECT_TRUE(c.missedEvent) << family << " seed " << seed
                                 << " differs without a missed event: " << c.message;
    }
  }
  return agreeing;
}

Shape StarCase(uint32_t seed) {
  return {"star seed " + std::to_string(seed), RandomStar(seed, 5 + seed % 12), {}};
}

Shape HoledStarCase(uint32_t seed) {
  Pts outer = RandomStar(seed + 1000, 6 + seed % 8);
  double r = InscribedRadius(outer, {0, 0});
  return {"holed star seed " + std::to_string(seed), outer,
          RandomHoles(seed, 1 + seed % 3, {0, 0}, r)};
}

Shape CombCase(uint32_t seed) {
  return {"comb seed " + std::to_string(seed), RandomComb(seed, 2 + seed % 12), {}};
}

Shape SimpleCase(uint32_t seed) {
  return {"simple seed " + std::to_string(seed), RandomSimple(seed, 5 + seed % 10), {}};
}

TEST(SkeletonVersusCgal, RandomPolygons) {
  int agreeing = 0;
  // The known differences are missed events (see MissedEvent); each pops an event below the
  // height of an earlier one. Simple 6, traced: the reflex vertex (-46.8, -72.2) would split
  // the edge that ends at (233.7, -416.1), but that end's first bisector does not enclose the
  // split point, so the split was never a candidate; the end itself leaves the wavefront at
  // height 2.6, long before the split would happen at 185.4.
  agreeing += CheckFamily("star", 100, {81}, StarCase);
  agreeing += CheckFamily("holed star", 40, {38}, HoledStarCase);
  agreeing += CheckFamily("comb", 40, {}, CombCase);
  agreeing += CheckFamily("simple", 40, {6, 15}, SimpleCase);
  EXPECT_GE(agreeing, 200);
}

class SkeletonDegenerateVersusCgal : public ::testing::TestWithParam<Shape> {};

TEST_P(SkeletonDegenerateVersusCgal, SameFaces) {
  const Shape& shape = GetParam();
  Comparison c = CompareWithCgal(shape);
  if (shape.name == "Star3") {
    // A three-pointed star at ratio 0.5 is a triangle with its edge midpoints as vertices:
    // all six vertices reach the incentre at once. CGAL's inexact constructions give faces of
    // unequal areas; the closed form is six equal faces reaching the inradius.
    SkeletonRun run;
    run.Outer(shape.outer);
    run.Full();
    const double side = 1000 * std::sqrt(3.0);
    const double triangle = std::sqrt(3.0) / 4 * side * side;
    for (const ssFace* face : run.engine->m_faces) {
      EXPECT_NEAR(std::fabs(PlanArea(FaceLoop(*face, 1e-3))), triangle / 6, 1e-7 * triangle);
    }
    return;
  }
  if (shape.name == "NearlyCollinear1em05") {
    // Turns of 1e-7 rad, below the engine's parallel tolerance, with offsets of 1e-5 mm, above
    // its distance tolerance: at each diagonal three vertices arrive together at heights 1e-5
    // apart; the diagonal vertex keeps only the lower of its two candidates, and the vertex
    // between nearly collinear edges, which has no event of its own, is never consumed there.
    EXPECT_FALSE(c.agree);
    EXPECT_TRUE(c.missedEvent) << c.message;
    return;
  }
  EXPECT_TRUE(c.agree) << c.message;
}

INSTANTIATE_TEST_SUITE_P(Families, SkeletonDegenerateVersusCgal,
                         ::testing::ValuesIn(DegenerateShapes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ormo::test
