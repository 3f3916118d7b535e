/*
 * Builds CGAL's interior skeleton of a shape and reduces each skeleton face to a plan area and a
 * greatest offset distance. Input edges are numbered ring by ring under their endpoint
 * coordinates, and each face finds its slot through the contour edge it grew from. The result thus
 * follows input order, whatever order CGAL lists its faces in.
 */
#include "skeleton_cgal_oracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_from_polygon_with_holes_2.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ormo::test {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon = CGAL::Polygon_2<K>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<K>;

Polygon ToPolygon(const Pts& pts) {
  Polygon poly;
  for (const CVec2<double>& p : pts) poly.push_back(K::Point_2(p.x, p.y));
  return poly;
}

}  // namespace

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
      // The number advances even when a directed edge repeats, so slots stay aligned with the
      // input; the later edge takes the key.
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
    // Exact lookup works because the kernel keeps input coordinates as unrounded doubles.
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
      // Shoelace terms sum to twice the signed area: in a 2 by 2 square, a face of base 2 and
      // height 1 sums to 2, giving 1.
      area += p.x() * q.y() - q.x() * p.y();
      summary.top = std::max(summary.top, h->vertex()->time());
      h = h->next();
    } while (h != first);
    summary.area = std::fabs(area) / 2;
  }
  return faces;
}

}  // namespace ormo::test
