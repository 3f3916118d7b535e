#pragma once

// GEarthworkSlopeBuilder: a closed earthwork slope solid from a planar outline of lines and arcs,
// one slope value per edge, a height and an optional bottom plane, built loop by loop on the
// sloped straight skeleton, with arc edges restored as cone faces.
//
// Model. The outline lies in the XY plane of the frame given to the constructor. The side face of
// each edge rises from the outline at z = 0 to the top at z = height and moves away from the
// enclosed area by |value| over that height; holes shrink the same way. The body is returned in
// the frame's coordinates. Lengths in mm, angles in radians.
//
// Use. Construct, call CreateEarchworkSlope once, read getError, GetTopPolygon and GetIndexMap,
// destroy:
// - slopes: one value per coedge, loop after loop in the polygon's loop order and within a loop
//   in coedge order. Only values <= 0 build (a positive value gives null without an error code);
//   a value 0 within g_DistEpsilon gives a vertical face.
// - bottom: null, or a plane. A horizontal plane only takes part in the input check (error 17);
//   an inclined plane (normal further than g_ParallelEpsilon from +-Z) is prepared but not
//   built: CreateEarchworkSlope returns null with error 0.
//
// Ownership. The caller's polygon and plane are never changed. The plane is copied; the polygon
// is copied and also remembered: its coedges key the bottom-to-top map, so it must outlive the
// builder. The returned body and a map from GetIndexMap belong to the caller; the top polygon
// stays the builder's and is released with it.
//
// Failure. CreateEarchworkSlope returns null and getError tells why (EnErrorCode). Input that
// is not finite or lies outside the modeling range (ormo/frame.h), a coedge without a curve or
// with a curve that is neither a line nor an arc, an outline whose gaps cannot be closed and a
// bottom plane on which the outline has no extent give null without an error code.
//
// Decisions:
// - Record names. The nested records carry one set of names (coneInfo, edgeInfo, planeInfo,
//   smallConeInfo, supplyFaceInfo, loopCurveInfo, and tPolygon for a skeleton ring); the near
//   side of a cone strip is its anchor side.
// - Determinism. The two face maps iterate in insertion order, never by address; a lookup of a
//   face without an entry reads null and inserts nothing; sorts are stable. The same input gives
//   the same body from run to run.
// - No copying. A member-wise copy would share the owned kernel objects and the skeleton engine,
//   so copy construction and assignment are deleted.
// - One build per builder. The first CreateEarchworkSlope consumes the prepared polygon; a second
//   call returns null and changes nothing.
// - Inclined bottom plane: prepared (moved, lowered, M-plane aligned with X) but not built.
//
// Members are defined by stage in src/earthwork_builder/ (each group names its file).

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ormo/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CArc2d;
class CBooleanOperate;
class CBrepBody;
class CCoedge;
class CCoedgeEx;
class CCurve2d;
class CCurve3d;
class CEdge;
class CFace;
class CLoop;
class CLoopEx;
class COffsetCoedgeMap;
class CPlane;
class CPolygon;
class CSurface;
struct CSurfSurfInt;
class ssSkeleton;
struct ssFace;
struct tLine;
struct tPolygon;

class GEarthworkSlopeBuilderTestAccess;

class ORMO_API GEarthworkSlopeBuilder {
 public:
  // The value read by getError.
  enum EnErrorCode : std::int32_t {
    kNoError = 0,
    kSlopeCountMismatch = 1,   // the number of slope values differs from the number of coedges
    kCapTolerance = 2,         // the capped body's tolerance is too large for its size
    kPolyhedronChain = 3,      // chaining a skeleton face into a polygon failed
    kCapNotValid = 4,          // the capped body is not strictly valid
    kLoopBuildFailed = 7,      // the per-loop build returned no body (2, 3 and 4 end here)
    kBottomAboveHeight = 17,   // the bottom plane rises above the height inside the outline
    kFrameNotOrthogonal = 19,  // the frame's axes are not pairwise orthogonal within 1e-6
    kHeightNotPositive = 20,   // the height is not a finite number greater than 0
    kNullPolygon = 21,         // the polygon is null
  };

  // ---- Records ----

  // One boundary edge of an arc's facet strip.
  struct edgeInfo {
    CFace* neighbourFace = nullptr;           // the face across the edge; null with one face
    ssFace* neighbourSkeletonFace = nullptr;  // its skeleton face, or null
    CEdge* edge = nullptr;                    // the edge, only when neighbourFace is planar
    CCurve3d* planarCurve = nullptr;          // owned copy of the edge curve (planar neighbour)
    CCurve3d* curve = nullptr;        // owned copy of the edge curve (other neighbour, one face)
    CCurve2d* coedgeCurve = nullptr;  // owned copy of the neighbour coedge's parameter curve
    bool sameDir = false;             // that coedge's same-direction flag
    bool taken = false;               // merged into another record of its group, or deleted
    CCurve2d* coneCurve = nullptr;    // intersection curve on the cone face; not owned
  };

  // One arc edge turned into a cone face.
  struct coneInfo {
    CFace* face = nullptr;           // the cone face; not owned
    CCurve2d* arc = nullptr;         // the arc shared by the strip's segments; not owned
    std::vector<edgeInfo> farSide;   // strip edges away from the anchor end
    std::vector<edgeInfo> nearSide;  // strip edges on the anchor side
    bool reachesTop = false;         // the strip reaches the height on both sides
    double topHeight = 0;            // greatest height of the strip (mm)
  };

  // A planar face of a line edge that borders cone strips.
  struct planeInfo {
    CFace* face = nullptr;
    // Its coedges across from a chord face, each with that arc's cone face (or null).
    std::vector<std::pair<CCoedge*, CFace*>> coneCoedges;
  };

  // An arc taken out of the skeleton input and built as a cone body of its own.
  struct smallConeInfo {
    CArc2d* arc = nullptr;          // owned clone of the arc; its coedge now carries the chord
    double offset = 0;              // |slope value| (mm)
    double angle = 0;               // atan(height / offset) from the horizontal
    std::int32_t unite = 0;         // 1 unite the cone with the body, 0 subtract it
    std::int32_t loopIndex = -1;    // loop of the arc
    std::int32_t coedgeIndex = -1;  // coedge of the arc in that loop of the working polygon
  };

  // A gap between two slope faces that a supply face fills.
  struct supplyFaceInfo {
    CFace* firstFace = nullptr;
    CFace* secondFace = nullptr;
    CVec3<double> point;           // where the supply plane passes
    CVec3<double> normal;          // the supply plane's normal
    CEdge* nearestEdge = nullptr;  // the body edge with an end nearest to point
    bool atStart = true;           // point lies nearer that edge's start than its end
  };

  // One coedge of a loop that SplitMultiClosedLoop takes apart.
  struct loopCurveInfo {
    int coedgeIndex = -1;       // position in its loop
    CCurve2d* curve = nullptr;  // the coedge's curve; not owned
    double slope = 0;           // its slope value
    double angle = 0;           // its angle value
  };

  // Faces to skeleton faces, iterated in insertion order. Find reads null for a face without
  // an entry and inserts nothing; Set keeps the position of a face already present.
  class FaceToSsFaceMap {
   public:
    using Entry = std::pair<CFace*, ssFace*>;
    void Set(CFace* face, ssFace* skeletonFace) {
      auto found = m_index.find(face);
      if (found != m_index.end()) {
        m_entries[found->second].second = skeletonFace;
        return;
      }
      m_index.emplace(face, m_entries.size());
      m_entries.emplace_back(face, skeletonFace);
    }
    ssFace* Find(const CFace* face) const {
      auto found = m_index.find(face);
      return found == m_index.end() ? nullptr : m_entries[found->second].second;
    }
    bool Contains(const CFace* face) const { return m_index.count(face) != 0; }
    bool Erase(const CFace* face);
    void Clear() {
      m_entries.clear();
      m_index.clear();
    }
    std::size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

   private:
    std::vector<Entry> m_entries;
    std::unordered_map<const CFace*, std::size_t> m_index;
  };

  // ---- Public interface (builder_object.cpp, slope_build.cpp) ----

  // Records 21 (null polygon; the frame is not copied), then 1 (slope count), then 20 (height);
  // the slope and angle tables are made only when both counts and height pass.
  GEarthworkSlopeBuilder(CCoord3<double> frame, CPolygon* const polygon, std::vector<double> slopes,
                         double height, CPlane* bottomPlane);
  ~GEarthworkSlopeBuilder();
  GEarthworkSlopeBuilder(const GEarthworkSlopeBuilder&) = delete;
  GEarthworkSlopeBuilder& operator=(const GEarthworkSlopeBuilder&) = delete;

  // The slope body in the frame's coordinates (owned by the caller), or null. reverse: the
  // working data is reversed before the loops are built. Only the first call builds.
  CBrepBody* CreateEarchworkSlope(bool reverse);
  EnErrorCode getError() const { return m_error; }
  // The top outline, or null before a successful build; the builder keeps ownership.
  CPolygon* GetTopPolygon() const { return m_topPolygon; }
  // A new bottom-to-top coedge map owned by the caller, or null before a successful build.
  COffsetCoedgeMap* GetIndexMap() const;

 private:
  friend class GEarthworkSlopeBuilderTestAccess;

  // ---- Validation (slope_validation.cpp) ----
  bool CheckValidation();
  bool CheckInputRange() const;
  void CalcBottomPolygonElev(const CCoord3<double>& frame, CPolygon* polygon, CPlane& plane);
  void MergeCollinear();
  bool RepairGap();

  // ---- Preprocessing (slope_preprocessing.cpp) ----
  void PreProccessing();
  void ResetMPlaneCoord();
  void SplitMultiClosedLoop();
  std::vector<loopCurveInfo> ClosedCurveEntries(int loop, CLoop* coedges) const;
  std::vector<loopCurveInfo> RemainingCurveEntries(int loop, CLoop* coedges,
                                                   const std::vector<loopCurveInfo>& closed) const;
  void DetermineEWSType();
  void reverseData();
  void ExtendBottomPlane();

  // ---- Build wrapper (slope_build.cpp) ----
  CBrepBody* CreateSimpleEWS();
  void PreSimple();
  void PostSimple(CBrepBody*& body);
  void HandleTransform(CBrepBody*& body);

  // ---- Per-loop driver and skeleton hand-off (loop_driver.cpp) ----
  CBrepBody* GenBasicBody();
  CBrepBody* BuildLoopBody(int loop);
  bool PrepareLoop(int loop);
  bool RunLoopSkeleton(int loop);
  bool RunEngine(int loop);
  void DestroyEngine();
  CBrepBody* ReleaseLoopBodies();
  void RepairLoop(int loop);
  void GetCollinearInfo(int loop);
  bool Init(int loop);
  bool CreateTPolygons();
  bool AddPolygons(int loop);
  bool ExtractSkeleton(int loop);
  void HandleCollinearCoedge(int loop);
  // Closed-form loops (closed_form_loops.cpp) and small cones (small_cones.cpp), declared below.

  // ---- Final body and the bottom-to-top map (final_body.cpp) ----
  CBrepBody* GenFinalBody();
  void getTopFaces(CBrepBody* body);
  void HandleBottomUpCoedgeMap(CBrepBody* const body);
  CCoedge* TopPolygonCoedge(const CCoedgeEx& side) const;
  std::vector<CCoedge*> InputCoedgesOn(const CCurve2d& c) const;

  // ---- Coedge connection and curve predicates (coedge_connection.cpp) ----
  bool ConnectCoes(CCoedge* a, CCoedge* b);
  bool ConnectCoes(CCoedge* a, CCoedge* b, bool byEnd);
  bool ConnectCoesWithoutExt(CCoedge* a, CCoedge* b);
  bool ConnectLoopWithoutExt(CLoop* loop);
  bool PointOnCurve(CVec2<double> p, CCurve2d* c, double tol);
  bool SameDirs(CCurve2d* c1, CCurve2d* c2);
  bool SameDirs(CCurve3d* c1, CCurve3d* c2);
  bool SameUpDirs(CCurve3d* c1, CCurve3d* c2);
  void ShrinkFaceRange(CFace*& face);
  void UpdateFaceRange(CFace*& face);
  void UpdateEdgeCurve(CCoedgeEx*& coedge);

  // ---- Polyhedron from the skeleton (polyhedron.cpp) ----
  CBrepBody* GenBody();
  CBrepBody* GenPolyhedron();
  // segments, when given, receives for each coedge of the face's loop, in the loop's order,
  // the index k of the polygon side points[k] -> points[k + 1] it was made from.
  CFace* NewSlopeFace(ssFace* skeletonFace, const std::vector<CVec3<double>>& points,
                      std::vector<std::size_t>* segments = nullptr);
  // Steps of later stages, placeholders until they are built (polyhedron.cpp).
  bool HandleSmallCones(CBrepBody*& body);

  // ---- Arc facets to cone faces (cone_faces.cpp, cone_infos.cpp) ----
  bool HandleArc(CBrepBody*& body, FaceToSsFaceMap& faceMap);
  void GenConeFaces(FaceToSsFaceMap& coneFaces);
  CSurface* GenConeSurface(tLine* line);
  bool GetConeInfos(CBrepBody*& body, FaceToSsFaceMap& faceMap, std::vector<coneInfo>& infos);
  bool DeleteEdgeFromConeInfos(std::vector<coneInfo>& infos, CEdge* const& edge);
  bool setEdgeFromConeInfos(std::vector<edgeInfo>& infos, CEdge* const& edge);
  void ReleaseDetachedConeFaces();

  // ---- Cone stitching (cone_stitching.cpp) ----
  bool StitchCones(CBrepBody*& body, std::vector<coneInfo>& infos);
  bool CalParamCurves(CBrepBody*& body, CFace*& coneFace, std::vector<edgeInfo>& side,
                      std::vector<CCurve2d*>& curves, double topHeight);
  bool AddConeFaceToBody(CBrepBody*& body, CFace* face);
  void JoinOpenEdges(CBrepBody*& body, std::vector<coneInfo>& infos);
  void ReleaseConeFacesFrom(std::vector<coneInfo>& infos, std::size_t first);

  // ---- Faces next to cones (cone_neighbours.cpp) ----
  void HandleAFace(CFace*& face, CCurve2d*& curve, CFace*& coneFace, CCurve2d*& coneCurve,
                   CEdge*& edge, CCurve3d*& curve3d, std::vector<edgeInfo>& infos, int index);
  void HandleAFace_Common(CFace*& face, CCurve2d*& curve, CFace*& coneFace,
                          CCurve2d*& coneCurve, CEdge*& edge, CCurve3d*& curve3d,
                          std::vector<edgeInfo>& infos);
  void HandleAFace_Coplanar(CFace*& face, CCurve2d*& curve, CFace*& coneFace,
                            CCurve2d*& coneCurve, CEdge*& edge, std::vector<edgeInfo>& infos,
                            int index);
  bool IsCoplanar(CPlane* const a, CPlane* const b);
  bool ConnectStartSide(CFace* face, CCoedgeEx* co, std::vector<edgeInfo>& infos, CEdge*& edge);
  bool ConnectEndSide(CFace* face, CCoedgeEx* co, std::vector<edgeInfo>& infos, CEdge*& edge);
  void FuseDuplicateEdge(CCoedgeEx* c, std::vector<edgeInfo>& infos, CEdge*& callerEdge);
  void GiveCoedgeAnEdge(CFace* face, CCoedgeEx* q);

  // ---- Intersection curves of a cone with its neighbours (cone_intersections.cpp) ----
  void CalIntersections(CBrepBody*& body, CFace*& coneFace, CFace*& neighbourFace, CEdge* edge,
                        CCurve3d* curve, FaceToSsFaceMap& coneFaces, double maxZ,
                        double topHeight, CCurve2d*& coneCurve, CCurve2d*& neighbourCurve,
                        CCurve3d*& curve3d);
  bool NeedSubFace(CSurfSurfInt*& result, CFace*& coneFace, double maxZ, double topHeight,
                   CFace* neighbourFace, CCurve3d* curve, CEdge* edge);
  bool BranchLeavesTheStrip(CFace* coneFace, CCurve3d* reference, CEdge* edge,
                            std::vector<CCurve2d*>& coneList, std::vector<CCurve2d*>& otherList,
                            std::vector<CCurve3d*>& curves, CCurve2d*& p, CCurve3d*& c);
  void GetClosestCurves(CCurve3d* reference, std::vector<CCurve2d*>& params,
                        std::vector<CCurve3d*>& curves, CCurve2d*& param, CCurve3d*& curve3d);
  void TrimIntCurvesViaTopBottom(CSurface* const surface1, CSurface* const surface2,
                                 std::vector<CCurve2d*>& params1, std::vector<CCurve2d*>& params2,
                                 std::vector<CCurve3d*>& curves);

  // ---- Planar faces next to cones (planar_faces.cpp) ----
  bool GetPlanarFaceInfos(CBrepBody*& body, FaceToSsFaceMap& faceMap,
                          std::vector<planeInfo>& infos);
  bool HandlePlanarFaces(std::vector<coneInfo>& infos, CBrepBody*& body);
  struct PlanarRun;  // the body, the records and the end-point links of one rework
  bool ReworkPlanarFace(PlanarRun& run, const planeInfo& info);
  bool ReworkRun(PlanarRun& run, const CSurface& plane, CCoedgeEx* c, CFace* cone,
                 const std::vector<CCoedgeEx*>& others);
  bool ReconnectRun(PlanarRun& run, const CSurface& plane, CFace* face, CCoedgeEx* c);
  void CloseRunAtFaceEnd(PlanarRun& run, const CSurface& plane, CFace* face, CCoedgeEx* c);
  bool RemoveReworkedEdge(PlanarRun& run, CEdge* edge);

  // ---- Supply planes between cones and their neighbours (supply_planes.cpp) ----
  CSurface* GenSupplySurface(CBrepBody*& body, CEdge* edge, CCurve3d* curve, CFace*& coneFace,
                             CFace*& otherFace);
  bool GenSupplySurfacePosDir(CBrepBody*& body, CEdge*& edge, CCurve3d*& curve, CFace*& coneFace,
                              CFace*& otherFace, CVec3<double>& point, CVec3<double>& normal);
  CVec3<double> CalSupplySufaceNormal(CFace* coneFace, CFace* otherFace, CVec3<double> point,
                                      CEdge* edge);
  bool setSupplyFacesInfos(CEdge* const edge);
  void RecordSupplyGap(const CBrepBody* body, CFace* coneFace, CFace* otherFace,
                       const CVec3<double>& point, const CVec3<double>& normal);
  CVec3<double> ChooseSupplyNormal(CFace* coneFace, CFace* otherFace, const CVec3<double>& point,
                                   const std::vector<CVec3<double>>& candidates);
  ssFace* SkeletonFaceOf(CFace* face, bool coneMapFirst);

  // ---- Special top loops of cone faces (cone_top_loops.cpp) ----
  bool getSpecialLoop(std::vector<CCurve2d*>& first, std::vector<CCurve2d*>& second,
                      const std::vector<edgeInfo>& firstInfos,
                      const std::vector<edgeInfo>& secondInfos, CFace* face, CLoopEx*& loop);
  bool getSpecialLoop_MultiBreak(std::vector<CCurve2d*>& first, std::vector<CCurve2d*>& second,
                                 const std::vector<edgeInfo>& firstInfos,
                                 const std::vector<edgeInfo>& secondInfos, CFace* face,
                                 CLoopEx*& loop);
  bool getSpecialLoop_TopArc(std::vector<CCurve2d*>& first, std::vector<CCurve2d*>& second,
                             const std::vector<edgeInfo>& firstInfos,
                             const std::vector<edgeInfo>& secondInfos, CFace* face, CLoopEx*& loop);
  bool getSpecialLoop_TwoPieces(std::vector<CCurve2d*>& first, std::vector<CCurve2d*>& second,
                                const std::vector<edgeInfo>& firstInfos,
                                const std::vector<edgeInfo>& secondInfos, CFace* face,
                                CLoopEx*& loop);
  bool OnLeft(std::vector<CCurve2d*>& a, std::vector<CCurve2d*>& b);
  bool CheckSideChain3d(const std::vector<CCurve3d*>& chain);

  // ---- Cones closing below the top (topo_change_cones.cpp) ----
  bool HandleTopoChangeCones(CBrepBody*& body, std::vector<coneInfo>& infos);
  // The inserted curve's coedge once the curve meets both neighbours and has been joined to
  // them, else null.
  CCoedgeEx* InsertCurveIntoLoop(CLoop* loop, CCurve2d* curve, int position);
  // The edges of the coedge and of its two neighbours take their parameter curves' images.
  void RefitEdgesAround(CCoedgeEx* coedge);
  void ReplaceFaceWithCurve(CBrepBody*& body, std::vector<coneInfo>& infos, CFace* face,
                            CCurve2d* curve, int position);

  // ---- Healing of collinear openings (healing.cpp) ----
  bool HealCollinearShell(CBrepBody*& body);
  bool AdaptPartToPlane(CBrepBody*& body, std::vector<CEdge*>& part, const CPlane& plane);
  bool RecurveOnPlane(CFace* face, CCoedgeEx* coedge, const CPlane& plane);
  bool AddPatchFace(CBrepBody*& body, const std::vector<CEdge*>& partA,
                    const std::vector<CEdge*>& partB, CPlane& plane, double tol);
  CFace* PatchFace(const std::vector<CEdge*>& partA, const std::vector<CEdge*>& partB,
                   CPlane& plane, bool reverse);

  // ---- Caps (caps.cpp) ----
  bool GenBottomAndTopCap(CBrepBody*& body);
  void AddBottomFace(CBrepBody*& body);
  void GenSupplyFace(CBrepBody*& body);
  bool GetCommonPoint(CCurve3d* c1, CCurve3d* c2, CVec3<double>& point);
  bool GenTopFaces(std::vector<std::vector<CEdge*>>& groups, std::vector<CFace*>& faces);
  CLoopEx* TopLoop(const CPlane& plane, const std::vector<CEdge*>& group);
  // Without callers in the build.
  CBox3<double> GetFaceBox(CFace* face);
  bool OnLeft(CVec2<double> a, CVec2<double> b, CVec2<double> c);
  bool PointOnCurve(CVec3<double> point, CCurve3d* curve, double tol);

  // ---- Faces joined into the body (face_adding.cpp) ----
  // across, when given, names for each coedge of the face's loop 0 the skeleton face that
  // shares its boundary pair (null where none is known): the looser tolerances of the edge
  // search then take only an edge of that face.
  bool AddNewFaceToBody(CBrepBody*& body, CFace*& face, ssFace* skeletonFace,
                        const std::vector<const ssFace*>* across = nullptr);
  bool AddBottomFaceToBody(CBrepBody*& body, CFace*& face);
  void AddSupplyFace(CCurve3d* a, CCurve3d* b, CVec3<double> point, CVec3<double>& normal,
                     CBrepBody*& body);

  // ---- Closed-form special loops (closed_form_loops.cpp) ----
  // The loop's solid when it is one of the closed-form kinds, else null (owned by the caller).
  CBrepBody* HandleSpecialLoop(int loop);
  CBrepBody* HandleSpecialLoop_Extrude(int loop);
  CBrepBody* HandleSpecialLoop_SingleArc(int loop);
  CBrepBody* HandleSpecialLoop_LineArc(int loop);
  CBrepBody* HandleSpecialLoop_DoubleArc(int loop);

  // ---- Small cones (small_cones.cpp) ----
  // Arcs whose cone closes, or is pinched off by its neighbours, below the top become chords of
  // the current loop and records of m_smallCones; their cones are built on the finished body.
  void CollectSmallConeInfo(int loop);
  bool IsSmallOuterArc(int coedge, const CArc2d& arc, double offset);
  // HandleSmallCones is declared with the polyhedron's steps.
  CBrepBody* SmallConeSolid(const smallConeInfo& record, const CBrepBody& body) const;
  void TrimSmallCone(const smallConeInfo& record, CBrepBody*& cone, CBooleanOperate& op) const;

  // ---- Release (builder_object.cpp) ----
  CBrepBody* ClearData();
  void ReleaseOwned();

  // ---- State ----
  int m_type = 0;                                 // 1 simple (no or horizontal bottom), 0 inclined
  CPolygon* m_inputPolygon = nullptr;             // the caller's polygon; not owned
  CPolygon* m_polygon = nullptr;                  // owned prepared copy
  double m_height = 0;                            // slope height (mm)
  CPlane* m_bottomPlane = nullptr;                // owned copy of the bottom plane, or null
  std::vector<std::vector<double>> m_loopSlopes;  // per loop, per coedge
  std::vector<std::vector<double>> m_loopAngles;  // atan(|slope| / height), from the vertical
  CPolygon* m_workPolygon = nullptr;              // owned working clone the loops are built from
  CPlane* m_workPlane = nullptr;                  // owned M-plane (inclined bottom only)
  std::vector<CFace*> m_topLoops;                 // top faces of the finished body; not owned
  CPolygon* m_topPolygon = nullptr;               // owned top outline
  CLoop* m_curLoop = nullptr;                     // loop of m_workPolygon being built; not owned
  CLoopEx* m_loop2d = nullptr;                    // owned segment loop of the current loop
  EnErrorCode m_error = kNoError;
  std::vector<tPolygon*> m_tPolygons;                 // owned skeleton rings of the current loop
  std::vector<tLine*> m_tLines;                       // owned edge records of the current loop
  CCoord3<double> m_localFrame;                       // placement frame; identity until copied
  double m_minEdgeLength = DBL_MAX;                   // shortest curve of the current loop
  std::vector<std::pair<int, int>> m_collinearInfos;  // stays empty: neighbours are joined directly
  double m_bottomZ = 0;                  // lowest elevation of the outline on the bottom
  double m_maxElevation = 0;             // highest elevation of the outline on the bottom
  double m_givenHeight = 0;              // the height as constructed
  CVec2<double> m_lowestPoint;           // where m_bottomZ was found
  CVec2<double> m_highestPoint;          // where m_maxElevation was found
  std::vector<CBrepBody*> m_loopBodies;  // one body per finished loop
  std::vector<supplyFaceInfo> m_supplyFaceInfos;
  std::vector<planeInfo> m_planeInfos;
  std::vector<smallConeInfo> m_smallCones;
  FaceToSsFaceMap m_coneFaceToSsFace;  // cone faces to the skeleton faces they replace
  FaceToSsFaceMap m_faceToSsFace;      // polyhedron faces to their skeleton faces
  std::map<CCoedge*, CCoedge*> m_bottomTopCoedgeMap;  // input coedge -> top coedge
  ssSkeleton* m_skeleton = nullptr;  // engine of the current loop; null between loops
  bool m_reversed = false;           // the argument of CreateEarchworkSlope
  bool m_buildStarted = false;       // CreateEarchworkSlope has run once
};

}  // namespace ormo
