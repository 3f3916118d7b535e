#pragma once

// GSpiralFlightHelper: the generator of a spiral stair flight, laid out tread by tread and
// assembled face by face.
//
// The flight turns about the vertical axis through the plan centre (cx, cy), counter-clockwise
// (s = +1) or clockwise (s = -1) seen from above, through the sweep A > 0 in N treads of angle
// alpha = A / N, each rising by h = H / N (H = top - bottom). Tread i starts at the angle
// s * i * alpha (from the world X axis) at the height zi = bottom - tv + i * h: its soffit, a
// helicoid between the inner and the outer edge, rises by h over the tread, and its flat top
// lies at zi + h + tv. The inner radius at the angle theta from the start is
// rS * (1 + k * theta) with k = (rE - rS) / (A * rS); the outer radius is w further out.
// Lengths in mm, angles in radians.
//
// Numbering of the body. Faces: tread i has soffit 5i, top 5i + 1, inner side 5i + 2, outer
// side 5i + 3 and riser 5i + 4; then the foot block's bottom, top, inner side, outer side and
// start face (5N ... 5N + 4), or without it the start face 5N; the end face last. Edges:
// tread i has 11i ... 11i + 10 (P0->Q0, P0->P1, Q0->Q1, P1->Q1, inner and outer soffit
// helix, inner and outer tread-top curve, P1->P2, Q1->Q2, P2->Q2), then the foot block's
// eight from 11N, then the end face's four. Face-role tags: (1, 2, 4, 4, 0x14) per tread and
// for the foot block, 0x14 for the start face, 0x24 for the end face.
//
// Ownership: the layout's curves (helices, plan spirals, tread-top and foot-block curves)
// belong to the generator and are released by its destructor; edge curves, surfaces and loop
// curves go to the body, and the body to the caller. An invalid layout makes no body.

#include <vector>

#include "ormo/kernel/body_builder.h"
#include "ormo/kernel/coord.h"
#include "ormo/kernel/cylinder.h"
#include "ormo/kernel/vec.h"

namespace ormo {

class CBrepBody;
class CPlaneCurve3d;
class CSpiralLine;
class CSpiralLine2d;

// One tread of the layout.
struct SpiralStep {
  // Origin (cx, cy, zi); X at the tread's start angle, Y = X turned +90 degrees, Z up.
  CCoord3<double> frame;
  double innerRadius = 0;  // ri
  double outerRadius = 0;  // Ri = ri + w
  double startParam = 0;   // 0
  double endParam = 0;     // ri * alpha
  int direction = 1;       // s
  double rise = 0;         // per unit parameter of the inner edge: h / (ri * alpha)
  double growth = 0;       // ki: inner radius change per unit parameter, to reach r(i+1)
  CSpiralLine* innerSoffit = nullptr;
  CSpiralLine* outerSoffit = nullptr;
  CCylinder::CylinderStru side;  // the frame's axes and origin, heights [0, h + tv]
  CSpiralLine2d* innerPlan = nullptr;
  CSpiralLine2d* outerPlan = nullptr;
  double heights[4] = {0, 0, 0, 0};  // 0, h, tv, h + tv
  CPlaneCurve3d* innerTop = nullptr;
  CPlaneCurve3d* outerTop = nullptr;
  // P0, Q0 the soffit's inner and outer start (height zi); P1, Q1 tv higher (the previous
  // tread's top); P2, Q2 tv + h higher (this tread's top).
  CVec3<double> P0, Q0, P1, Q1, P2, Q2;
};

class GSpiralFlightHelper {
 public:
  // The arguments of GArchiBodyBuilder::SpiralFlight and the builder's tag map (not owned).
  GSpiralFlightHelper(const CVec2<double>& centre, double width, double thickness,
                      double startRadius, double endRadius, double angle, double bottom, double top,
                      bool clockwise, int riser, bool footBlock, bool verticalThickness,
                      FaceTagMap* tags);
  GSpiralFlightHelper(const GSpiralFlightHelper&) = delete;
  GSpiralFlightHelper& operator=(const GSpiralFlightHelper&) = delete;
  ~GSpiralFlightHelper();

  // The assembled body (owned by the caller), or null for an invalid layout or a body that
  // fails IsValid(0x101F). Clears the whole tag map first; a rejected body leaves no tags.
  CBrepBody* BuildBody();

  // The layout
  bool IsLayoutValid() const { return m_valid; }
  bool IsClockwise() const { return m_clockwise; }
  int TreadCount() const { return m_treads; }
  double VerticalThickness() const { return m_tv; }
  const std::vector<SpiralStep>& Steps() const { return m_steps; }

  // Fills one tread record on its frame.
  static void MakeStep(const CCoord3<double>& frame, double ri, double ki, double w, double h,
                       double tv, double alpha, int s, SpiralStep& out);
  static void MakeSoffitHelices(double h, double alpha, double ki, SpiralStep& step);
  static void MakePlanSpirals(double alpha, double ki, SpiralStep& step);
  static void MakeTreadTopCurves(double h, double tv, SpiralStep& step);
  static void SetStepCorners(double h, double tv, SpiralStep& step);

 private:
  // Face makers; each adds one face with one loop to m_body and returns its index (-1, and
  // m_failed set, when the face's plane cannot be made).
  int AddSoffitFace(const SpiralStep& step, bool sense, const bool senses[4], const int edges[4]);
  int AddFlatFace(CPlaneCurve3d* inner, CPlaneCurve3d* outer, bool sense, const bool senses[4],
                  const int edges[4]);
  int AddTreadSideFace(const CCylinder::CylinderStru& record, CSpiralLine2d* plan,
                       const double heights[4], bool sense, const bool senses[5],
                       const int edges[5]);
  int AddFootBlockSideFace(const CCylinder::CylinderStru& record, CSpiralLine2d* plan,
                           const double range[2], bool sense, const bool senses[4],
                           const int edges[4]);
  int AddQuadFace(const CVec3<double> points[4], bool sense, const bool senses[4],
                  const int edges[4]);
  // A face of the given sense on the plane through the outline (count points; the plane's
  // normal turns them counter-clockwise), with the four points projected into its coordinates.
  int AddPlaneFace(const CVec3<double>* outline, int count, const CVec3<double> points[4],
                   bool sense, CCoord3<double>& frame, CVec2<double> corners[4]);
  // A closed loop of lines points[k] -> points[k + 1 mod n] on face, coedge k on edges[k].
  void AddParamLoop(int face, const CVec2<double>* points, const bool* senses, const int* edges,
                    int n);

  // Edges and faces of the assembly (BuildBody's steps 3 to 6).
  void AddStepEdges();
  void AddFootBlockEdges();
  void AddEndEdges();
  void AddFaces();
  void AddTag(int tag);

  bool m_valid = false;
  bool m_clockwise = false;
  int m_treads = 0;  // N
  std::vector<SpiralStep> m_steps;
  // Foot block: bottom and top curves (inner, outer), plan spirals, side cylinder record,
  // height range, corner points Pb0, Qb0, Pb1, Qb1.
  CPlaneCurve3d* m_footInnerBottom = nullptr;
  CPlaneCurve3d* m_footOuterBottom = nullptr;
  CPlaneCurve3d* m_footInnerTop = nullptr;
  CPlaneCurve3d* m_footOuterTop = nullptr;
  CSpiralLine2d* m_footInnerPlan = nullptr;
  CSpiralLine2d* m_footOuterPlan = nullptr;
  CCylinder::CylinderStru m_footSide;
  double m_footRange[2] = {0, 0};
  CVec3<double> m_footCorners[4];
  // The ends of the last tread's inner and outer soffit helix and tread-top curve.
  CVec3<double> m_endPoints[4];
  bool m_footBlock = false;
  double m_tv = 0;  // vertical slab thickness
  CBrepBody* m_body = nullptr;
  bool m_failed = false;
  FaceTagMap* m_tags = nullptr;
};

}  // namespace ormo
