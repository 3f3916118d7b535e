#pragma once

// Reaches the private state and steps of GEarthworkSlopeBuilder for its tests.

#include <vector>

#include "earthwork_builder/builder_internal.h"

namespace ormo {

class GEarthworkSlopeBuilderTestAccess {
 public:
  explicit GEarthworkSlopeBuilderTestAccess(GEarthworkSlopeBuilder& builder) : b(builder) {}

  const std::vector<std::vector<double>>& Slopes() const { return b.m_loopSlopes; }
  const std::vector<std::vector<double>>& Angles() const { return b.m_loopAngles; }
  const CCoord3<double>& Frame() const { return b.m_localFrame; }
  CPolygon* Prepared() const { return b.m_polygon; }
  CPolygon* Working() const { return b.m_workPolygon; }
  CPlane* Bottom() const { return b.m_bottomPlane; }
  CPlane* MPlane() const { return b.m_workPlane; }
  double Height() const { return b.m_height; }
  double BottomZ() const { return b.m_bottomZ; }
  double MaxElevation() const { return b.m_maxElevation; }
  CVec2<double> LowestPoint() const { return b.m_lowestPoint; }
  int Type() const { return b.m_type; }
  bool Reversed() const { return b.m_reversed; }

  bool CheckValidation() { return b.CheckValidation(); }
  void MergeCollinear() { b.MergeCollinear(); }
  bool RepairGap() { return b.RepairGap(); }
  void PreProccessing() { b.PreProccessing(); }
  void DetermineEWSType() { b.DetermineEWSType(); }
  void PreSimple() { b.PreSimple(); }
  void PostSimple(CBrepBody*& body) { b.PostSimple(body); }
  void reverseData() { b.reverseData(); }
  void HandleTransform(CBrepBody*& body) { b.HandleTransform(body); }
  CBrepBody* ClearData() { return b.ClearData(); }

  // Per-loop data, as the loop build leaves it between its steps.
  std::vector<tLine*>& Records() { return b.m_tLines; }
  std::vector<tPolygon*>& Rings() { return b.m_tPolygons; }
  std::vector<GEarthworkSlopeBuilder::smallConeInfo>& SmallCones() { return b.m_smallCones; }
  std::vector<GEarthworkSlopeBuilder::supplyFaceInfo>& SupplyFaces() { return b.m_supplyFaceInfos; }
  GEarthworkSlopeBuilder::FaceToSsFaceMap& FaceMap() { return b.m_faceToSsFace; }
  GEarthworkSlopeBuilder::FaceToSsFaceMap& ConeFaceMap() { return b.m_coneFaceToSsFace; }
  CLoopEx*& Loop2d() { return b.m_loop2d; }

 private:
  GEarthworkSlopeBuilder& b;
};

}  // namespace ormo
