#pragma once

// Candidate meetings of two curves, before they become a result list.
//
// The exact solvers (lines and arcs) and the general solver all fill a Meetings record in the
// curves' own parameters; FinishMeetings then merges what lies within the tolerance, drops
// points inside overlaps, turns overlaps no longer than the tolerance into points and sorts by
// the first curve's parameter. The same code serves planar and space curves.
#include <vector>

#include "ormo/kernel/curve2d.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/intersect.h"

namespace ormo::isect {

struct PointMeeting {
  double t1 = 0;
  double t2 = 0;
  int rank = 1;  // 0 a curve end tested against the other curve, 1 a computed crossing
};

struct OverlapMeeting {
  double t1 = 0, t1End = 0;  // t1 < t1End
  double t2 = 0, t2End = 0;  // the second curve's parameters at the points of t1 and t1End
};

struct Meetings {
  std::vector<PointMeeting> points;
  std::vector<OverlapMeeting> overlaps;
};

// Exact solvers of planar lines and arcs; false when the pair is not of these types.
bool MeetLinesAndArcs(const CCurve2d& a, const CCurve2d& b, const CIntersectTolerance& tol,
                      Meetings& out);
// Two arcs of one circle (their angles measured in one frame; centres and radii not compared):
// the parts both cover, in the first arc's parameter (tolerance eps, a length on the first),
// with the second's parameters at their ends; parts no longer than eps become points.
struct Circle2;
void CoCircularCover(const Circle2& a, const Circle2& b, double eps, Meetings& out);
// Space lines; false when either curve is not a line.
bool MeetLines3(const CCurve3d& a, const CCurve3d& b, const CIntersectTolerance& tol,
                Meetings& out);
// The general solver: sampled seeds refined by Gauss-Newton, and overlaps found as runs of
// samples lying on the other curve.
void MeetGeneral(const CCurve2d& a, const CCurve2d& b, double tol, Meetings& out);
void MeetGeneral(const CCurve3d& a, const CCurve3d& b, double tol, Meetings& out);
// The ends of each curve (bounded ends only) tested against the other curve.
void MeetEnds(const CCurve2d& a, const CCurve2d& b, double tol, Meetings& out);
void MeetEnds(const CCurve3d& a, const CCurve3d& b, double tol, Meetings& out);

// The result list of the candidates (null when there are none).
CCurvCurvInt* FinishMeetings(const CCurve2d& a, const CCurve2d& b, double tol, Meetings& m);
CCurve3dInt* FinishMeetings(const CCurve3d& a, const CCurve3d& b, double tol, Meetings& m);

}  // namespace ormo::isect
