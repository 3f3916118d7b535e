// Lengthening of the spine's end segments: a first or last segment shorter than the room its
// section needs (the section's skew against the tangent plus the inner joint's room) is
// continued beyond the path's end, so that the loft has room to turn the section; the trim cuts
// the extension off again.
#include "ormo/frame.h"
#include "ormo/kernel/curve3d.h"
#include "ormo/kernel/nurbs_curve3d.h"
#include "ormo/kernel/tolerance.h"
#include "road/road_internal.h"

namespace ormo {

namespace {

// A NURBS curve continued tangent-continuously by length beyond its end or before its start.
CNurbsCurve3d* ExtendedNurbs(const CCurve3d& curve, double length, bool atEnd) {
  CNurbsCurve3d* nurbs = CubicCopy(&curve);
  ScopeGuard releaseNurbs([&] { ReleaseObject(nurbs); });
  if (!nurbs) return nullptr;
  CNurbsCurve3d* extension = nurbs->GenExtension(length, atEnd, kExtendNatural);
  ScopeGuard releaseExtension([&] { ReleaseObject(extension); });
  if (!extension || !MakeCubic(extension)) return nullptr;
  if (atEnd) {
    nurbs->MergeCurve_G1(extension, g_DistEpsilon);
  } else {
    // MergeCurve_G1 appends at the end only: merge the reversed curves and turn the result back.
    nurbs->Reverse();
    extension->Reverse();
    const bool merged = nurbs->MergeCurve_G1(extension, g_DistEpsilon);
    nurbs->Reverse();
    if (!merged) {
      extension->Reverse();
      return nullptr;
    }
  }
  CNurbsCurve3d* result = nurbs;
  nurbs = nullptr;
  return result;
}

// The curve lengthened by length at its start (atEnd false) or end; new.
CCurve3d* Lengthened(const CCurve3d& curve, double length, bool atEnd) {
  if (curve.IsLine()) {
    CCurve3d* line = curve.Clone();
    if (line) line->Extend(length, atEnd);
    return line;
  }
  return ExtendedNurbs(curve, length, atEnd);
}

// Lengthens spine[index] at its outer end when it is no longer than its need.
bool ExtendEnd(std::vector<CCurve3d*>& spine, int index, bool first, const RoadParams& params) {
  const double half = params.width * 0.5;
  double room = 0;
  // The inner joint is the end of the first curve and the start of the last one.
  if (!JointRoom(spine, index, !first, half, room)) return false;
  const double sine = first ? params.startSine : params.endSine;
  const double need = (sine * params.width * 0.5 + room) * 1.5;
  CCurve3d*& curve = spine[index];
  if (curve->Length() > need) return true;
  CCurve3d* longer = Lengthened(*curve, need, !first);
  if (!longer) return false;
  curve->Free();
  curve = longer;
  return true;
}

}  // namespace

bool ExtendEndSegments(std::vector<CCurve3d*>& spine, const RoadParams& params) {
  if (spine.size() < 2) return true;
  const int last = static_cast<int>(spine.size()) - 1;
  return ExtendEnd(spine, 0, true, params) && ExtendEnd(spine, last, false, params);
}

}  // namespace ormo
