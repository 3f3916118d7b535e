#pragma once

// What the corner-edge builders of a band share: one surface intersection held for a scope,
// the pick of the intersection curve through a point, straight edges and the filing of
// records. Every builder makes its edges from these, so that they choose among the kernel's
// intersection curves by one rule.
//
// Intersection records (CSurfSurfIntersector): kind 0 a curve with its pcurves on both
// surfaces, kind 2 an isolated point with its (u, v) on both; curves come first by decreasing
// length. The kind of the first record decides each builder's case.

#include "earthwork_engine/slope_engine.h"
#include "ormo/kernel/intersect.h"

namespace ormo {

// The intersection of two surfaces, cleared at the end of the scope (exceptions included).
struct SurfaceMeeting {
  CSurfSurfIntersector intersector;
  CSurfSurfInt* results = nullptr;
  const CSurface* S1;
  const CSurface* S2;

  SurfaceMeeting(const CSurface* s1, const CSurface* s2, double tol);
  SurfaceMeeting(const SurfaceMeeting&) = delete;
  SurfaceMeeting& operator=(const SurfaceMeeting&) = delete;
  ~SurfaceMeeting();

  // The kind of the first record; -1 when the surfaces do not meet.
  int FirstKind() const { return results ? results->kind : -1; }
  // The curves trimmed to both surfaces; false when no curve is left.
  bool TrimBounds();
};

// |a - b|^2 <= tol^2.
bool PointsNear(const CVec3<double>& a, const CVec3<double>& b, double tol);
// The height of p above frame's origin along frame.Z.
double HeightInFrame(const CCoord3<double>& frame, const CVec3<double>& p);
// The (u, v) of p on the surface (g_DistEpsilon); false when the surface cannot invert p.
bool ParamsOn(const CSurface* surface, const CVec3<double>& p, CVec2<double>& uv);

// The near-point pick: among the kind-0 records, in order, the first whose curve starts within
// tol of A (clones of its three curves), or failing that for the same record ends there
// (clones, reversed to start at A). False, out untouched, when none passes through A.
bool PickCurveThroughPoint(const CSurfSurfInt* results, const CVec3<double>& A, double tol,
                           CornerEdgeCurves& out);
// The straight edge A -> B: the space line and, on each surface, the line between the (u, v)
// of A and of B. Left empty when a surface cannot invert a point.
void MakeStraightCornerEdge(const CSurface* S1, const CSurface* S2, const CVec3<double>& A,
                            const CVec3<double>& B, CornerEdgeCurves& out);
// The same on two planes, the (u, v) of a point X being ((X - Pos) . DirU, (X - Pos) . DirV).
void MakePlaneCornerEdge(const CSurface* S1, const CSurface* S2, const CVec3<double>& A,
                         const CVec3<double>& B, CornerEdgeCurves& out);
// Files key -> {pcurve1, pcurve2, keyA, keyB, curve} when the three curves are present; an
// incomplete edge is dropped (its curves released).
void FileCornerRecord(CornerRecordMap& records, const CoedgeKey& key, const CoedgeKey& keyA,
                      const CoedgeKey& keyB, const CornerEdgeCurves& edge);
// The record of an edge on the faces of keyA and keyB.
cornerEdgeInfo CornerRecord(const CoedgeKey& keyA, const CoedgeKey& keyB,
                            const CornerEdgeCurves& edge);

}  // namespace ormo
