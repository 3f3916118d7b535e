/*
 * Computes the area of an outline offset by any distance from CGAL straight skeletons, and
 * integrates it over height into a slope's volume. The constructor does the costly work once,
 * building the inner skeleton and, on request, an outer one, each with an offset builder. Area
 * picks the builder by the sign of the distance, and SlopeVolume samples Area at evenly spaced
 * heights.
 */
#include "support/cgal/offset_area.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_offset_builder_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ormo::test {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Polygon2 = CGAL::Polygon_2<K>;
using Skeleton = CGAL::Straight_skeleton_2<K>;
using OffsetBuilder =
    CGAL::Polygon_offset_builder_2<Skeleton, CGAL::Polygon_offset_builder_traits_2<K>, Polygon2>;

// The builders refer to the skeletons, so they are declared after them and destroyed before them.
struct OffsetAreaReference::Skeletons {
  Polygon2 outline;
  decltype(CGAL::create_interior_straight_skeleton_2(std::declval<Polygon2>())) inside;
  decltype(CGAL::create_interior_straight_skeleton_2(std::declval<Polygon2>())) outside;
  // One builder per skeleton serves every level.
  std::unique_ptr<OffsetBuilder> insideOffsets;
  std::unique_ptr<OffsetBuilder> outsideOffsets;
  double maxOutward = 0;
  double largestInterior = 0;
};

namespace {

// Sums signed areas, counter-clockwise positive, leaving out the contours before index first.
double ContoursArea(OffsetBuilder& builder, double d, size_t first) {
  std::vector<boost::shared_ptr<Polygon2>> contours;
  builder.construct_offset_contours(d, std::back_inserter(contours));
  double area = 0;
  for (size_t k = first; k < contours.size(); ++k) area += CGAL::to_double(contours[k]->area());
  return area;
}

}  // namespace

OffsetAreaReference::OffsetAreaReference(const std::vector<CVec2<double>>& outline,
                                         double maxOutward)
    : m_skeletons(new Skeletons) {
  for (const CVec2<double>& p : outline) m_skeletons->outline.push_back(K::Point_2(p.x, p.y));
  m_skeletons->inside = CGAL::create_interior_straight_skeleton_2(m_skeletons->outline);
  if (m_skeletons->inside) {
    m_skeletons->insideOffsets.reset(new OffsetBuilder(*m_skeletons->inside));
    // A skeleton vertex's time is its distance from the outline's edges, so the latest one marks
    // where the inside vanishes: 1 for a 4 x 2 rectangle.
    for (auto v = m_skeletons->inside->vertices_begin(); v != m_skeletons->inside->vertices_end();
         ++v)
      if (v->is_skeleton())
        m_skeletons->largestInterior =
            std::max(m_skeletons->largestInterior, CGAL::to_double(v->time()));
  }
  if (maxOutward > 0) {
    m_skeletons->maxOutward = maxOutward;
    m_skeletons->outside =
        CGAL::create_exterior_straight_skeleton_2(maxOutward, m_skeletons->outline);
    if (m_skeletons->outside)
      m_skeletons->outsideOffsets.reset(new OffsetBuilder(*m_skeletons->outside));
  }
}

// Defined here because unique_ptr needs the complete Skeletons to delete it.
OffsetAreaReference::~OffsetAreaReference() = default;

double OffsetAreaReference::LargestInteriorOffset() const { return m_skeletons->largestInterior; }

double OffsetAreaReference::Area(double d) const {
  if (d == 0) return CGAL::to_double(m_skeletons->outline.area());
  if (d > 0) {
    if (!m_skeletons->insideOffsets || d >= m_skeletons->largestInterior) return 0;
    return ContoursArea(*m_skeletons->insideOffsets, d, 0);
  }
  // -1 means no answer: no outer skeleton, or a distance beyond the one it was built for.
  if (!m_skeletons->outsideOffsets || -d > m_skeletons->maxOutward) return -1;
  // Outside, the first contour is the frame around the construction and the offset outline
  // runs clockwise.
  return -ContoursArea(*m_skeletons->outsideOffsets, -d, 1);
}

// Weights run 1, 4, 2, ..., 4, 1. A 2 x 2 square with value 1, height 3 and three levels has areas
// 4, 1 and 0, so (4 + 4 + 0) * 1.5 / 3 = 4, the pyramid's volume. Keep value at or above
// -maxOutward, or the -1 results enter the sum.
double OffsetAreaReference::SlopeVolume(double value, double height, int levels) const {
  // Simpson's rule needs an even number of steps: 401 levels give 400, 4 levels give 2, and fewer
  // than 3 are raised to 2 steps.
  const int steps = std::max(2, levels - 1 - (levels - 1) % 2);
  const double h = height / steps;
  double sum = 0;
  for (int i = 0; i <= steps; ++i) {
    const double weight = (i == 0 || i == steps) ? 1 : (i % 2 ? 4 : 2);
    sum += weight * Area(value * i / steps);
  }
  return sum * h / 3;
}

}  // namespace ormo::test
