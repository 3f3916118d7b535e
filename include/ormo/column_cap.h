#pragma once

// GColumnCapBuilder: the solid of a column cap (a capital or a base whose section changes with
// height), lofted through a stack of horizontal layer sections.
//
// Each layer is an elevation (mm) and a planar section polygon in plan coordinates relative to
// the cap's position; only the section's first loop is used, running counter-clockwise. Every
// section must surround the position (the origin of its coordinates) so that each ray from
// there meets its outline once.
// The layers come in stacking order, bottom to top or top to bottom. Between two consecutive
// layers the side is made of ruled faces between matched pieces of the two outlines; the
// first and the last section close the body as planar faces.
//
// Faces: the first layer's face (0), then the side faces segment by segment, then the last
// layer's face. Edges: the first layer's outline pieces, the shared pieces of the inner
// layers, the last layer's pieces, then one vertical edge per side face, segment by segment.
//
// Clipping: with clip polygons (plan outlines in world coordinates, not relative to the
// position) the cap is intersected with the union of the vertical prisms standing on them,
// which reach half the cap's height beyond it above and below.
//
// CreateBody returns a new body owned by the caller, or null: for fewer than two layers, a
// null array, a null or empty section, values outside the modeling range of ormo/frame.h, a
// section that a ray from the position misses (one that does not surround the position),
// sections whose pieces cannot be matched one to one, a cap (for instance of clockwise
// sections) or a prism union that fails IsValid(0x101F), a negative clip count, a null clip
// array or clip polygon with a positive count, or a failed Boolean. The layers stay the caller's,
// but a layer whose elevation and section area equal the layer before it is raised by
// 10 g_DistEpsilon in the caller's array. No face-role tags, error records or logs.

#include "ormo/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;
class CPolygon;

class ORMO_API GColumnCapBuilder {
 public:
  // One layer of the cap.
  struct GLayer {
    double elevation;   // mm
    CPolygon* section;  // relative to the position; the caller's
  };

  static CBody* CreateBody(GLayer* layers, int n, const CVec2<double>& position,
                           CPolygon** clipPolygons, int clipCount);
};

}  // namespace ormo
