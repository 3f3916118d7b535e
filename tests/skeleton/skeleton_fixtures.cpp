/*
 * Builds the input rings for skeleton runs, owns them for the length of a test, and judges the
 * faces the engine leaves behind. NewRing turns points into edge records, which SkeletonRun hands
 * to the skeleton and frees after it. The geometric checks read the engine's results without
 * changing them: FaceLoop chains a face's arcs into a polygon, and FacesAreSound measures that
 * polygon against the plane of its input edge. DescribeFaces and FaceDigest walk the same faces,
 * one for reading a failure and the other for comparing two runs exactly.
 */
#include "skeleton_fixtures.h"

#include <cmath>
#include <sstream>
#include <unordered_map>

#include "ormo/kernel/line2d.h"

namespace ormo::test {

// The caller owns the returned vector and its records. Unless angles holds a single value it needs
// one entry per point, and so does vertical unless it is empty, because both are indexed without a
// check.
std::vector<tLine*>* NewRing(const Pts& pts, const std::vector<double>& angles,
                             const std::vector<bool>& vertical) {
  auto* ring = new std::vector<tLine*>;
  for (size_t i = 0; i < pts.size(); ++i) {
    tLine* record = new tLine;
    // The modulo closes the ring: with four points, edge 3 runs from point 3 back to point 0. A
    // single point gives one edge of zero length.
    record->segment = new CLine2d(pts[i], pts[(i + 1) % pts.size()]);
    record->angle = angles.size() == 1 ? angles[0] : angles[i];
    record->vertical = !vertical.empty() && vertical[i];
    record->edgeIndex = static_cast<int>(i);
    ring->push_back(record);
  }
  return ring;
}

SkeletonRun::SkeletonRun() : skel(new ssSkeleton), engine(&skel->Stages()) {}

SkeletonRun::~SkeletonRun() {
  // The engine's edges and faces point at the ring records through their source, so the skeleton
  // goes before the records do.
  skel.reset();
  for (std::vector<tLine*>* ring : rings) {
    DestroyTLineVector(*ring);
    delete ring;
  }
}

SkeletonRun& SkeletonRun::Outer(const Pts& pts, const std::vector<double>& angles,
                                const std::vector<bool>& vertical) {
  // The ring is kept in rings before the skeleton sees it, which is how the destructor finds it
  // later.
  rings.push_back(NewRing(pts, angles, vertical));
  skel->AddOuterPolygon(rings.back());
  return *this;
}

SkeletonRun& SkeletonRun::Inner(const Pts& pts, const std::vector<double>& angles,
                                const std::vector<bool>& vertical) {
  rings.push_back(NewRing(pts, angles, vertical));
  skel->AddInnerPolygon(rings.back());
  return *this;
}

std::vector<CVec3<double>> FaceLoop(const ssFace& face, double tol) {
  std::vector<CVec3<double>> loop;
  if (face.arcs.empty()) return loop;
  auto near = [tol](const CVec3<double>& a, const CVec3<double>& b) {
    return (a - b).SquareLength() <= tol * tol;
  };
  // Arcs shorter than the tolerance (between nodes that an event made at one point) join the
  // chain nowhere; their ends must lie on it.
  std::vector<bool> used(face.arcs.size(), false);
  std::vector<size_t> points;
  size_t chained = 0;
  for (size_t i = 0; i < face.arcs.size(); ++i) {
    if (near(face.arcs[i].first->point3d, face.arcs[i].second->point3d)) {
      used[i] = true;
      points.push_back(i);
    } else {
      // Counts the arcs long enough to chain; this sets how many steps the walk below takes.
      ++chained;
    }
  }
  // The walk starts from arc 0, so a face whose first arc is shorter than the tolerance yields an
  // empty loop.
  if (used[0]) return loop;
  used[0] = true;
  CVec3<double> start = face.arcs[0].first->point3d;
  CVec3<double> at = face.arcs[0].second->point3d;
  loop.push_back(start);
  // Arc 0 already supplied the start and the first point to reach, so one step remains for each
  // other long arc. A face of three long arcs takes two steps and gives three points.
  for (size_t step = 1; step < chained; ++step) {
    loop.push_back(at);
    bool found = false;
    for (size_t i = 0; i < face.arcs.size() && !found; ++i) {
      if (used[i]) continue;
      // An arc may be stored in either direction, so both ends are tried and the walk leaves by
      // the opposite one.
      if (near(face.arcs[i].first->point3d, at)) {
        at = face.arcs[i].second->point3d;
        found = true;
      } else if (near(face.arcs[i].second->point3d, at)) {
        at = face.arcs[i].first->point3d;
        found = true;
      }
      if (found) used[i] = true;
    }
    if (!found) return {};
  }
  // The walk must come back to its start; the starting point is not repeated in the loop.
  if (!near(at, start)) return {};
  for (size_t i : points) {
    bool onLoop = false;
    for (const CVec3<double>& p : loop) onLoop = onLoop || near(p, face.arcs[i].first->point3d);
    if (!onLoop) return {};
  }
  return loop;
}

double PlanArea(const std::vector<CVec3<double>>& loop) {
  Pts plan;
  for (const CVec3<double>& p : loop) plan.push_back(p.XY());
  // Calls the overload for 2-D points, so heights have no effect on the area.
  return PlanArea(plan);
}

double DistanceToLine(const CVec2<double>& p, const CVec2<double>& a, const CVec2<double>& b) {
  CVec2<double> d = b - a;
  double len = d.Length();
  if (len == 0) return (p - a).Length();
  // The cross product is the parallelogram's area, and dividing by the base gives the height. For
  // a = (0, 0), b = (4, 0), p = (1, 3) that is 12 / 4 = 3.
  return std::fabs(d.Cross(p - a)) / len;
}

::testing::AssertionResult FacesAreSound(const skeleton::Engine& engine, double tol) {
  std::ostringstream out;
  int bad = 0;
  if (static_cast<int>(engine.m_faces.size()) != engine.m_inputCount) {
    out << engine.m_faces.size() << " faces for " << engine.m_inputCount << " edges; ";
    ++bad;
  }
  // Stops after eight faults to keep the failure message short.
  for (size_t f = 0; f < engine.m_faces.size() && bad < 8; ++f) {
    const ssFace& face = *engine.m_faces[f];
    std::vector<CVec3<double>> loop = FaceLoop(face, tol);
    if (loop.empty()) {
      out << "face " << f << ": " << face.arcs.size() << " arcs do not close; ";
      ++bad;
      continue;
    }
    CVec2<double> s = face.source->segment->StartPoint();
    CVec2<double> t = face.source->segment->EndPoint();
    double slope = std::tan(face.source->angle);
    for (const CVec3<double>& p : loop) {
      double off;
      if (face.source->vertical) {
        off = DistanceToLine(p.XY(), s, t);
      } else {
        // Height over the slope plane: the plane rises to the left of s -> t.
        CVec2<double> d = t - s;
        // Signed distance, positive to the left of the edge. For s = (0, 0), t = (4, 0) and p =
        // (1, 1, 1), side is 4 / 4 = 1, and with slope 1 the point is off by 0.
        double side = d.Cross(p.XY() - s) / d.Length();
        // A face within 1e-8 rad of vertical is judged across, in plan: along the height its
        // corners' plan rounding is multiplied by the slope.
        off = slope > skeleton::kStandingSlope ? side - p.z / slope : p.z - slope * side;
      }
      // The tolerance grows with height above 1: at z = 50 a tol of 1e-6 allows 5e-5.
      if (std::fabs(off) > tol * std::max(1.0, std::fabs(p.z))) {
        out << "face " << f << ": point (" << p.x << ", " << p.y << ", " << p.z
            << ") off its plane by " << off << "; ";
        ++bad;
        break;
      }
    }
  }
  if (bad) return ::testing::AssertionFailure() << out.str();
  return ::testing::AssertionSuccess();
}

}  // namespace ormo::test

namespace ormo::test {

::testing::AssertionResult NodesAtTheirHeights(const skeleton::Engine& engine, double tol) {
  auto vertical = [](const ssEdge* e) { return e && e->source && e->source->vertical; };
  for (const ssArc& arc : engine.m_arcs) {
    for (const ssVertex* v : {arc.first, arc.second}) {
      // Input vertices, and nodes with no event edge to measure from, are skipped.
      if (!v->isNode || !v->eventEdge) continue;
      if (vertical(v->leftEdge) || vertical(v->rightEdge) || vertical(v->eventEdge)) continue;
      const CLine2d* line = v->eventEdge->line;
      double expected = std::tan(v->eventEdge->source->angle) *
                        DistanceToLine(v->point, line->StartPoint(), line->EndPoint());
      if (std::fabs(v->point3d.z - expected) > tol * std::max(1.0, expected)) {
        return ::testing::AssertionFailure()
               << "node (" << v->point.x << ", " << v->point.y << ") at " << v->point3d.z
               << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::string DescribeFaces(const skeleton::Engine& engine) {
  std::ostringstream out;
  // Seventeen significant digits identify a double exactly, so printed points can be reused as
  // input.
  out.precision(17);
  auto point = [&](const ssVertex* v) {
    out << "(" << v->point3d.x << ", " << v->point3d.y << ", " << v->point3d.z << ")";
  };
  for (size_t f = 0; f < engine.m_faces.size(); ++f) {
    out << "face " << f << ":";
    for (const ssArc& a : engine.m_faces[f]->arcs) {
      out << " ";
      point(a.first);
      out << "-";
      point(a.second);
    }
    out << "\n";
  }
  return out.str();
}

uint64_t FaceDigest(const skeleton::Engine& engine) {
  // FNV-1a over the bytes of each value.
  uint64_t hash = 14695981039346656037ull;
  // Hashes raw bytes, so values that compare equal but differ in bits, such as 0.0 and -0.0, give
  // different digests.
  auto bytes = [&hash](const void* data, size_t size) {
    const unsigned char* c = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      hash ^= c[i];
      hash *= 1099511628211ull;
    }
  };
  auto number = [&bytes](double x) { bytes(&x, sizeof x); };
  // Widening to 64 bits feeds ints, flags and sizes to the hash at one fixed width.
  auto count = [&bytes](int64_t x) { bytes(&x, sizeof x); };
  std::unordered_map<const ssFace*, int64_t> faceIndex;
  // Positions stand in for pointers, since addresses differ from run to run.
  for (size_t i = 0; i < engine.m_faces.size(); ++i) faceIndex.emplace(engine.m_faces[i], i);
  std::unordered_map<const tLine*, int64_t> edgeIndex;
  // Runs backwards so that the lowest index is written last and wins if several edges share a
  // record.
  for (int i = engine.m_inputCount - 1; i >= 0; --i) edgeIndex[engine.m_edges[i]->source] = i;
  auto vertex = [&](const ssVertex* v) {
    number(v->point.x);
    number(v->point.y);
    number(v->point3d.x);
    number(v->point3d.y);
    number(v->point3d.z);
    number(v->height);
    count(v->type);
    count(v->isNode);
  };
  count(static_cast<int64_t>(engine.m_faces.size()));
  for (const ssFace* face : engine.m_faces) {
    auto edge = edgeIndex.find(face->source);
    count(edge == edgeIndex.end() ? -1 : edge->second);
    // Hashing the length before the items marks where each list ends, so moving an arc from one
    // face to the next changes the byte stream.
    count(static_cast<int64_t>(face->arcs.size()));
    for (const ssArc& arc : face->arcs) {
      vertex(arc.first);
      vertex(arc.second);
    }
    count(static_cast<int64_t>(face->neighbours.size()));
    for (const ssNeighbour& n : face->neighbours) {
      auto neighbour = faceIndex.find(n.neighbour);
      // A neighbour that is not in the face list is hashed as -1.
      count(neighbour == faceIndex.end() ? -1 : neighbour->second);
      vertex(n.arc.first);
      vertex(n.arc.second);
    }
  }
  return hash;
}

}  // namespace ormo::test
