#pragma once

// Outlines, engine runs and geometric checkers shared by the skeleton suites.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "skeleton/skeleton.h"
#include "skeleton/skeleton_internal.h"
#include "skeleton_shapes.h"

namespace ormo::test {
// 45 degrees in radians, the slope of the comparison runs.
constexpr double kDeg45 = kPi / 4;

inline double Deg(double degrees) { return degrees * kPi / 180; }

// A candidate or event a test makes outside the engine, deleted at the end of the scope.
using OwnedVertex = std::unique_ptr<ssVertex>;

// OwnedVertices release{list}: every vertex the list holds at the end of the scope deleted, for
// lists that a stage fills.
struct OwnedVertices {
  std::vector<ssVertex*>& list;
  OwnedVertices(const OwnedVertices&) = delete;
  OwnedVertices& operator=(const OwnedVertices&) = delete;
  ~OwnedVertices() {
    for (ssVertex* v : list) delete v;
  }
};

// One ring of input records. angles holds one slope per edge (a single value is used for every
// edge); vertical marks the edges whose face is vertical (empty: none).
std::vector<tLine*>* NewRing(const Pts& pts, const std::vector<double>& angles,
                             const std::vector<bool>& vertical = {});

// An engine with its rings, released in the callers' order: the engine first, then the rings.
// Rings and runs go through the callers' face (skel); `engine` is the engine behind it, for the
// tests of its stages.
class SkeletonRun {
 public:
  SkeletonRun();
  ~SkeletonRun();
  SkeletonRun(const SkeletonRun&) = delete;
  SkeletonRun& operator=(const SkeletonRun&) = delete;

  SkeletonRun& Outer(const Pts& pts, const std::vector<double>& angles = {kDeg45},
                     const std::vector<bool>& vertical = {});
  SkeletonRun& Inner(const Pts& pts, const std::vector<double>& angles = {kDeg45},
                     const std::vector<bool>& vertical = {});
  bool Full(double maxHeight = DBL_MAX) { return skel->ExtractSkeleton(maxHeight); }
  bool Clipped(double maxHeight) { return skel->ExtractSkeletonClipped(maxHeight); }

  std::unique_ptr<ssSkeleton> skel;
  skeleton::Engine* engine;
  std::vector<std::vector<tLine*>*> rings;
};

// The arcs of a face chained end to end by their 3-D points (within tol), starting with its
// first arc; empty when they do not close into one loop that uses every arc.
std::vector<CVec3<double>> FaceLoop(const ssFace& face, double tol = 1e-6);

// Signed area of a loop's plan (x, y), counter-clockwise positive.
double PlanArea(const std::vector<CVec3<double>>& loop);

// Distance of p from the line through a and b.
double DistanceToLine(const CVec2<double>& p, const CVec2<double>& a, const CVec2<double>& b);

// Every face closes into a loop that lies in the slope plane of its input edge (or on the
// vertical plane through it), within tol; every node off vertical faces lies at tan(angle) times
// its distance from its event edge's line. Reports what is wrong.
::testing::AssertionResult FacesAreSound(const skeleton::Engine& engine, double tol = 1e-6);

}  // namespace ormo::test

namespace ormo::test {
// Every node of the arcs whose edges are not vertical lies at tan(angle) times its distance
// from its event edge's line, within tol.
::testing::AssertionResult NodesAtTheirHeights(const skeleton::Engine& engine, double tol = 1e-9);

// The faces and their arcs, for failure messages.
std::string DescribeFaces(const skeleton::Engine& engine);

// A 64-bit digest of everything a caller reads after a run, bit for bit: the faces in list order
// (their input edge's position), each face's arcs in order with both ends' 2-D and 3-D points,
// node flag, event type and event height, and its neighbour records. Two runs with equal digests
// give the callers the same faces.
uint64_t FaceDigest(const skeleton::Engine& engine);
}  // namespace ormo::test
