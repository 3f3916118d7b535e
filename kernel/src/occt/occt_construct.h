#pragma once

// Open CASCADE construction services of the body builder, declared without Open CASCADE types:
// the builder passes our curves and bodies and gets our bodies back. The sweeps, offsets and
// meshes run in occt_sweep.cpp and occt_shells.cpp; face orders are theirs (see those headers):
// a swept solid has its start cap, its end cap, then its side faces ring by ring along the path.
// Every entry returns null (or false) on failure and never throws.
#include <vector>

#include "ormo/kernel/value_types.h"

namespace ormo {
class CBody;
class CBrepBody;
class CCurve3d;
}  // namespace ormo

namespace ormo::occt {

// A closed chain of space curves in order.
using CurveLoop = std::vector<const CCurve3d*>;

// The solid swept by the planar section (loop 0 its outer boundary, then its holes) along the
// path. fixedBinormal: the section keeps its angle to binormal; otherwise a corrected Frenet
// frame carries it.
CBrepBody* SweepSolid(const std::vector<CurveLoop>& section,
                      const std::vector<const CCurve3d*>& path, bool fixedBinormal,
                      const CVec3<double>& binormal);

// The open shell swept by the profile chain along the path, keeping its angle to binormal; each
// face's normal is the profile's direction crossed with the path's tangent.
CBrepBody* SweepShell(const CurveLoop& profile, const std::vector<const CCurve3d*>& path,
                      const CVec3<double>& binormal);

// The solid swept by the planar section about the axis through angle (radians; positive
// counter-clockwise about axisDir).
CBrepBody* RevolveSolid(const std::vector<CurveLoop>& section, const CVec3<double>& axisPoint,
                        const CVec3<double>& axisDir, double angle);

// The solid swept by the section along the helix of radii a (along the frame's X) and b (along
// its Y) about the frame's Z axis, starting on its X axis, turning through angle (negative:
// clockwise about Z) while rising by rise; the section keeps its angle to Z.
CBrepBody* HelicalSweepSolid(const std::vector<CurveLoop>& section, const CCoord3<double>& frame,
                             double a, double b, double angle, double rise);

// The shell with every face moved by distance along its outward normal, faces in order; its
// tolerance recomputed on our side.
CBrepBody* OffsetShellFaces(const CBrepBody& shell, double distance);

// The solid between the shell moved by a and the shell moved by b (faces: the first copy, the
// second copy, then the sides swept by the shell's free edges).
CBrepBody* SolidBetweenCopies(const CBrepBody& shell, const CVec3<double>& a,
                              const CVec3<double>& b);

// A triangle mesh of the body (see occt_shells.h's Triangulate).
bool MeshBody(const CBody& body, double linear, double angular, bool relative,
              std::vector<double>& vertices, std::vector<double>& normals,
              std::vector<int>& triangles);

}  // namespace ormo::occt
