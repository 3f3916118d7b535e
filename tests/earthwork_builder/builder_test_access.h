/*
 * Passes calls and member references straight through to one builder, so a test can set up state,
 * run a single step and look at the result. A few helpers chain steps in the order a build uses:
 * Prepare once, then RunLoop for a loop, then the step under test, then EndLoop. Everything acts
 * on the builder itself and nothing is copied, so what one call changes is seen by the next.
 * Reaching private members this way requires the builder to grant this class friendship.
 */
#pragma once

// Reaches the private state and steps of GEarthworkSlopeBuilder for its tests.

#include <vector>

#include "earthwork_builder/builder_internal.h"
#include "ormo/kernel/polygon.h"

namespace ormo {

class GEarthworkSlopeBuilderTestAccess {
 public:
  // Keeps a reference and owns nothing, so the builder must outlive this object.
  explicit GEarthworkSlopeBuilderTestAccess(GEarthworkSlopeBuilder& builder) : b(builder) {}

  const std::vector<std::vector<double>>& Slopes() const { return b.m_loopSlopes; }
  // Writing here changes the slope table alone. The angles were derived from it in the constructor
  // and stay as they were.
  std::vector<std::vector<double>>& MutableSlopes() { return b.m_loopSlopes; }
  const std::vector<std::vector<double>>& Angles() const { return b.m_loopAngles; }
  const CCoord3<double>& Frame() const { return b.m_localFrame; }
  // The builder's own copy of the caller's polygon, handed out as a bare pointer. It must not be
  // freed through this.
  CPolygon* Prepared() const { return b.m_polygon; }
  // The polygon whose loops RunLoop works on, as opposed to the prepared copy above.
  CPolygon* Working() const { return b.m_workPolygon; }
  CPlane* Bottom() const { return b.m_bottomPlane; }
  CPlane* MPlane() const { return b.m_workPlane; }
  double Height() const { return b.m_height; }
  double BottomZ() const { return b.m_bottomZ; }
  double MaxElevation() const { return b.m_maxElevation; }
  CVec2<double> LowestPoint() const { return b.m_lowestPoint; }
  int Type() const { return b.m_type; }
  bool Reversed() const { return b.m_reversed; }

  // This and the next steps can be run one at a time. Prepare below shows the order that a simple
  // build needs.
  bool CheckValidation() { return b.CheckValidation(); }
  void MergeCollinear() { b.MergeCollinear(); }
  bool RepairGap() { return b.RepairGap(); }
  void PreProccessing() { b.PreProccessing(); }
  void DetermineEWSType() { b.DetermineEWSType(); }
  void PreSimple() { b.PreSimple(); }
  // The body is passed as a reference to the pointer, here and in many steps below, so a step can
  // replace it or set it to null. Use the pointer as it stands after the call, not an earlier
  // copy.
  void PostSimple(CBrepBody*& body) { b.PostSimple(body); }
  void reverseData() { b.reverseData(); }
  void HandleTransform(CBrepBody*& body) { b.HandleTransform(body); }
  // Releases the per-loop data and returns null. Calling it again on emptied data is allowed.
  CBrepBody* ClearData() { return b.ClearData(); }

  // Per-loop data, as the loop build leaves it between its steps.
  std::vector<tLine*>& Records() { return b.m_tLines; }
  // A ring placed here belongs to the builder from then on and is freed by ClearData or the
  // destructor, so it must come from new.
  std::vector<tPolygon*>& Rings() { return b.m_tPolygons; }
  std::vector<GEarthworkSlopeBuilder::smallConeInfo>& SmallCones() { return b.m_smallCones; }
  void CollectSmallConeInfo(int loop) { b.CollectSmallConeInfo(loop); }
  bool HandleSmallCones(CBrepBody*& body) { return b.HandleSmallCones(body); }
  void TrimSmallCone(const GEarthworkSlopeBuilder::smallConeInfo& record, CBrepBody*& cone,
                     CBooleanOperate& op) {
    b.TrimSmallCone(record, cone, op);
  }
  CBrepBody* HandleSpecialLoop(int loop) { return b.HandleSpecialLoop(loop); }
  std::vector<GEarthworkSlopeBuilder::supplyFaceInfo>& SupplyFaces() { return b.m_supplyFaceInfos; }
  // The face maps refer to skeleton faces without owning them. Clearing the data empties the maps
  // and leaves those faces alone.
  GEarthworkSlopeBuilder::FaceToSsFaceMap& FaceMap() { return b.m_faceToSsFace; }
  GEarthworkSlopeBuilder::FaceToSsFaceMap& ConeFaceMap() { return b.m_coneFaceToSsFace; }
  // A reference to the pointer, so a test can put a loop in. ClearData frees that loop and sets
  // the member to null.
  CLoopEx*& Loop2d() { return b.m_loop2d; }
  std::vector<CBrepBody*>& LoopBodies() { return b.m_loopBodies; }
  CLoop*& CurrentLoop() { return b.m_curLoop; }
  // EndLoop destroys the engine, so a pointer obtained earlier must not be used after it.
  ssSkeleton* Engine() const { return b.m_skeleton; }
  GEarthworkSlopeBuilder::EnErrorCode Error() const { return b.m_error; }
  const std::vector<std::pair<int, int>>& CollinearInfos() const { return b.m_collinearInfos; }

  // The input checks, preprocessing and working polygon of a simple build, as the creating
  // method runs them; false when the checks refuse the input.
  bool Prepare() {
    // Only this check can make Prepare return false, and it does so before the later steps have
    // changed anything.
    if (!b.CheckValidation()) return false;
    b.PreProccessing();
    b.DetermineEWSType();
    b.PreSimple();
    return true;
  }
  // Loop `loop` of the working polygon made current, cleaned, cut into a ring and run through
  // the skeleton, as the per-loop build does; false where that build would stop.
  bool RunLoop(int loop) {
    // The loop comes from the working polygon, so Prepare has to run first. Without that polygon
    // the current loop is null and it is left to PrepareLoop to deal with it. The skeleton runs
    // only if PrepareLoop succeeds.
    b.m_curLoop = b.m_workPolygon ? b.m_workPolygon->GetLoop(loop) : nullptr;
    return b.PrepareLoop(loop) && b.RunLoopSkeleton(loop);
  }
  // The engine destroyed and the loop's records freed, as after each loop.
  void EndLoop() {
    // Afterwards the records, rings, small cones and face maps are empty, so a test must read what
    // it wants from them before this call.
    b.DestroyEngine();
    b.ClearData();
  }

  // The polyhedron of loop `loop` of a simple build, as Prepare, RunLoop, the polyhedron step and
  // EndLoop make it; owned by the caller, null where a step stops.
  CBrepBody* PolyhedronOfLoop(int loop) {
    // When a step refuses, the function returns without EndLoop, and the loop's data stays in the
    // builder for a test to inspect or for the destructor to release.
    if (!Prepare() || !RunLoop(loop)) return nullptr;
    // Must come before EndLoop, which takes away the skeleton and the records the shell is made
    // from. The shell itself outlives them.
    CBrepBody* shell = b.GenPolyhedron();
    EndLoop();
    return shell;
  }

  // As RunLoop, with every arc kept in the skeleton input: no arc becomes a small cone's chord.
  // The strip steps are driven on such polyhedra directly, whatever the arcs' cones do below
  // the top.
  bool RunLoopKeepingArcs(int loop) {
    b.m_curLoop = b.m_workPolygon ? b.m_workPolygon->GetLoop(loop) : nullptr;
    // PrepareLoop is bypassed here, so the loop is checked in this place: with tables for two
    // loops, 0 and 1 are accepted, -1 and 2 refused.
    if (!b.m_curLoop || loop < 0 || loop >= static_cast<int>(b.m_loopSlopes.size())) return false;
    // Repair and collinear information are run by hand in place of PrepareLoop, which is what
    // keeps the arcs from being exchanged for chords.
    b.RepairLoop(loop);
    b.GetCollinearInfo(loop);
    return b.RunLoopSkeleton(loop);
  }

  bool PrepareLoop(int loop) { return b.PrepareLoop(loop); }
  // Changing the height does not touch the angles. A slope value of 2 at height 2 has the angle pi
  // / 4, and it keeps that angle when the height is set to 4, where atan(2 / 4) would be expected.
  // Set the angles' inputs through the constructor if they must agree.
  double& MutableHeight() { return b.m_height; }
  // Holds faces, although the member is named after loops.
  std::vector<CFace*>& TopFaces() { return b.m_topLoops; }
  bool HealCollinearShell(CBrepBody*& body) { return b.HealCollinearShell(body); }
  bool GenBottomAndTopCap(CBrepBody*& body) { return b.GenBottomAndTopCap(body); }
  bool GenTopFaces(std::vector<std::vector<CEdge*>>& groups, std::vector<CFace*>& faces) {
    return b.GenTopFaces(groups, faces);
  }
  void GenSupplyFace(CBrepBody*& body) { b.GenSupplyFace(body); }
  // The normal is a reference, unlike the point, so it may come back changed.
  void AddSupplyFace(CCurve3d* a, CCurve3d* c, CVec3<double> point, CVec3<double>& normal,
                     CBrepBody*& body) {
    b.AddSupplyFace(a, c, point, normal, body);
  }
  bool AddBottomFaceToBody(CBrepBody*& body, CFace*& face) {
    return b.AddBottomFaceToBody(body, face);
  }
  bool GetCommonPoint(CCurve3d* c1, CCurve3d* c2, CVec3<double>& point) {
    return b.GetCommonPoint(c1, c2, point);
  }
  bool OnLeft(CVec2<double> a, CVec2<double> c, CVec2<double> d) { return b.OnLeft(a, c, d); }
  // Has a name of its own to mark the 3D test. It calls the builder's PointOnCurve overload for
  // space curves, while PointOnCurve further down takes the plane ones.
  bool PointOnCurve3d(CVec3<double> p, CCurve3d* c, double tol) {
    return b.PointOnCurve(p, c, tol);
  }
  CBox3<double> GetFaceBox(CFace* face) { return b.GetFaceBox(face); }
  CBrepBody* GenFinalBody() { return b.GenFinalBody(); }
  CBrepBody* GenBody() { return b.GenBody(); }
  CBrepBody* GenBasicBody() { return b.GenBasicBody(); }
  CBrepBody* GenPolyhedron() { return b.GenPolyhedron(); }
  // Leave segments null when the segment indices are of no interest.
  CFace* NewSlopeFace(ssFace* face, const std::vector<CVec3<double>>& points,
                      std::vector<std::size_t>* segments = nullptr) {
    return b.NewSlopeFace(face, points, segments);
  }
  void RepairLoop(int loop) { b.RepairLoop(loop); }
  void GetCollinearInfo(int loop) { b.GetCollinearInfo(loop); }
  bool Init(int loop) { return b.Init(loop); }
  bool CreateTPolygons() { return b.CreateTPolygons(); }
  bool AddNewFaceToBody(CBrepBody*& body, CFace*& face, ssFace* source,
                        const std::vector<const ssFace*>* across = nullptr) {
    return b.AddNewFaceToBody(body, face, source, across);
  }

  // Arc facets to cone faces.
  using SsFaceMap = GEarthworkSlopeBuilder::FaceToSsFaceMap;
  using ConeInfos = std::vector<GEarthworkSlopeBuilder::coneInfo>;
  // The map is an argument, so a test can pass one it filled itself instead of the builder's
  // FaceMap.
  bool HandleArc(CBrepBody*& body, SsFaceMap& faceMap) { return b.HandleArc(body, faceMap); }
  void GenConeFaces(SsFaceMap& coneFaces) { b.GenConeFaces(coneFaces); }
  CSurface* GenConeSurface(tLine* line) { return b.GenConeSurface(line); }
  bool GetConeInfos(CBrepBody*& body, SsFaceMap& faceMap, ConeInfos& infos) {
    return b.GetConeInfos(body, faceMap, infos);
  }
  bool DeleteEdgeFromConeInfos(ConeInfos& infos, CEdge* edge) {
    return b.DeleteEdgeFromConeInfos(infos, edge);
  }
  // Works on the edge list of a single side, whereas DeleteEdgeFromConeInfos above takes the list
  // of cones.
  bool setEdgeFromConeInfos(std::vector<GEarthworkSlopeBuilder::edgeInfo>& infos, CEdge* edge) {
    return b.setEdgeFromConeInfos(infos, edge);
  }
  void ReleaseDetachedConeFaces() { b.ReleaseDetachedConeFaces(); }
  bool GetPlanarFaceInfos(CBrepBody*& body, SsFaceMap& faceMap,
                          std::vector<GEarthworkSlopeBuilder::planeInfo>& infos) {
    return b.GetPlanarFaceInfos(body, faceMap, infos);
  }
  bool HandlePlanarFaces(ConeInfos& infos, CBrepBody*& body) {
    return b.HandlePlanarFaces(infos, body);
  }
  // The builder's own list. GetPlanarFaceInfos writes to the list it is given, which need not be
  // this one.
  std::vector<GEarthworkSlopeBuilder::planeInfo>& PlaneInfos() { return b.m_planeInfos; }
  bool StitchCones(CBrepBody*& body, ConeInfos& infos) { return b.StitchCones(body, infos); }
  bool CalParamCurves(CBrepBody*& body, CFace*& coneFace,
                      std::vector<GEarthworkSlopeBuilder::edgeInfo>& side,
                      std::vector<CCurve2d*>& curves, double topHeight) {
    return b.CalParamCurves(body, coneFace, side, curves, topHeight);
  }
  void JoinOpenEdges(CBrepBody*& body, ConeInfos& infos) { b.JoinOpenEdges(body, infos); }
  bool IsCoplanar(CPlane* p, CPlane* q) { return b.IsCoplanar(p, q); }
  // The last three arguments are references to pointers and carry the curves back. maxZ and
  // topHeight are neighbouring doubles, so exchanging them compiles without a word; NeedSubFace
  // below takes them in the same order.
  void CalIntersections(CBrepBody*& body, CFace*& coneFace, CFace*& neighbourFace, CEdge* edge,
                        CCurve3d* curve, SsFaceMap& coneFaces, double maxZ, double topHeight,
                        CCurve2d*& coneCurve, CCurve2d*& neighbourCurve, CCurve3d*& curve3d) {
    b.CalIntersections(body, coneFace, neighbourFace, edge, curve, coneFaces, maxZ, topHeight,
                       coneCurve, neighbourCurve, curve3d);
  }
  bool NeedSubFace(CSurfSurfInt*& result, CFace*& coneFace, double maxZ, double topHeight,
                   CFace* neighbourFace, CCurve3d* curve, CEdge* edge) {
    return b.NeedSubFace(result, coneFace, maxZ, topHeight, neighbourFace, curve, edge);
  }
  void GetClosestCurves(CCurve3d* reference, std::vector<CCurve2d*>& params,
                        std::vector<CCurve3d*>& curves, CCurve2d*& param, CCurve3d*& curve3d) {
    b.GetClosestCurves(reference, params, curves, param, curve3d);
  }
  // params1 and params2 have the same type, so the compiler does not notice when they are
  // exchanged.
  void TrimIntCurvesViaTopBottom(CSurface* s1, CSurface* s2, std::vector<CCurve2d*>& params1,
                                 std::vector<CCurve2d*>& params2, std::vector<CCurve3d*>& curves) {
    b.TrimIntCurvesViaTopBottom(s1, s2, params1, params2, curves);
  }

  // Without the flag the choice of ends is left to the builder; the overload with byEnd lets a
  // test fix it.
  bool ConnectCoes(CCoedge* a, CCoedge* c) { return b.ConnectCoes(a, c); }
  bool ConnectCoes(CCoedge* a, CCoedge* c, bool byEnd) { return b.ConnectCoes(a, c, byEnd); }
  bool ConnectCoesWithoutExt(CCoedge* a, CCoedge* c) { return b.ConnectCoesWithoutExt(a, c); }
  bool ConnectLoopWithoutExt(CLoop* loop) { return b.ConnectLoopWithoutExt(loop); }
  bool PointOnCurve(CVec2<double> p, CCurve2d* c, double tol) { return b.PointOnCurve(p, c, tol); }
  bool SameDirs(CCurve2d* c1, CCurve2d* c2) { return b.SameDirs(c1, c2); }
  // Two literal nulls would be ambiguous between this overload and the 2D one, so a test with null
  // curves needs typed pointers.
  bool SameDirs(CCurve3d* c1, CCurve3d* c2) { return b.SameDirs(c1, c2); }
  bool SameUpDirs(CCurve3d* c1, CCurve3d* c2) { return b.SameUpDirs(c1, c2); }
  void ShrinkFaceRange(CFace*& face) { b.ShrinkFaceRange(face); }
  void UpdateFaceRange(CFace*& face) { b.UpdateFaceRange(face); }
  // Takes a reference to a CCoedgeEx pointer, so a variable of type CCoedge* does not bind and has
  // to be cast into a variable of the right type first.
  void UpdateEdgeCurve(CCoedgeEx*& coedge) { b.UpdateEdgeCurve(coedge); }

  // Supply planes, special loops of cone faces, cones closing below the top.
  using Curves = std::vector<CCurve2d*>;
  using EdgeInfos = std::vector<GEarthworkSlopeBuilder::edgeInfo>;
  CSurface* GenSupplySurface(CBrepBody*& body, CEdge* edge, CCurve3d* curve, CFace*& cone,
                             CFace*& other) {
    return b.GenSupplySurface(body, edge, curve, cone, other);
  }
  // Edge and curve are references here, unlike in GenSupplySurface, so both need variables. The
  // point and the normal come back through the last two arguments.
  bool GenSupplySurfacePosDir(CBrepBody*& body, CEdge*& edge, CCurve3d*& curve, CFace*& cone,
                              CFace*& other, CVec3<double>& point, CVec3<double>& normal) {
    return b.GenSupplySurfacePosDir(body, edge, curve, cone, other, point, normal);
  }
  CVec3<double> CalSupplySufaceNormal(CFace* cone, CFace* other, CVec3<double> point, CEdge* e) {
    return b.CalSupplySufaceNormal(cone, other, point, e);
  }
  // Chooses among candidates supplied by the test, which allows the choice to be checked apart
  // from their calculation.
  CVec3<double> ChooseSupplyNormal(CFace* cone, CFace* other, const CVec3<double>& point,
                                   const std::vector<CVec3<double>>& candidates) {
    return b.ChooseSupplyNormal(cone, other, point, candidates);
  }
  bool setSupplyFacesInfos(CEdge* edge) { return b.setSupplyFacesInfos(edge); }
  // The general entry; the three below call one particular form directly. The curve lists are not
  // const and loop is a reference to a pointer, so a call can change them.
  bool getSpecialLoop(Curves& f, Curves& s, const EdgeInfos& fi, const EdgeInfos& si, CFace* face,
                      CLoopEx*& loop) {
    return b.getSpecialLoop(f, s, fi, si, face, loop);
  }
  bool MultiBreak(Curves& f, Curves& s, CFace* face, CLoopEx*& loop) {
    // Both edge lists are passed empty, here and in TopArc, so these forms are driven by the
    // curves alone. TwoPieces needs real edge lists and passes them on.
    return b.getSpecialLoop_MultiBreak(f, s, {}, {}, face, loop);
  }
  bool TopArc(Curves& f, Curves& s, CFace* face, CLoopEx*& loop) {
    return b.getSpecialLoop_TopArc(f, s, {}, {}, face, loop);
  }
  bool TwoPieces(Curves& f, Curves& s, const EdgeInfos& fi, const EdgeInfos& si, CFace* face,
                 CLoopEx*& loop) {
    return b.getSpecialLoop_TwoPieces(f, s, fi, si, face, loop);
  }
  // Compares two chains of curves, while the overload above takes three points.
  bool OnLeft(Curves& a, Curves& c) { return b.OnLeft(a, c); }
  bool CheckSideChain3d(const std::vector<CCurve3d*>& chain) { return b.CheckSideChain3d(chain); }
  bool HandleTopoChangeCones(CBrepBody*& body, ConeInfos& infos) {
    return b.HandleTopoChangeCones(body, infos);
  }
  CCoedgeEx* InsertCurveIntoLoop(CLoop* loop, CCurve2d* curve, int position) {
    return b.InsertCurveIntoLoop(loop, curve, position);
  }

 private:
  // Being a reference, it is bound once. A copy of this object is a second view of the same
  // builder, and assignment is not available.
  GEarthworkSlopeBuilder& b;
};

}  // namespace ormo
