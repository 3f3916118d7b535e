#pragma once

// CRoofBuilder: roof slabs from a planar footprint with one slope angle per edge, and the
// persistent names of their faces and edges.
//
// The host constructs one builder with a placement frame, a footprint (a CPolygon of lines and
// arcs: loop 0 the outline, counter-clockwise, further loops holes), one slope angle (radians)
// and one edge height (mm) per footprint edge in global edge order (loop after loop, coedge
// after coedge), a slab thickness (mm), an eave cut mode (0 plumb, 1 plumb with fascia, any
// other value square), a fascia depth (mm), optional per-edge ids and optional slope arrows. It
// calls CreateRoof, reads the body (owned by the caller) and, on a null result, getError.
//
// - The roof is built in the frame's local coordinates (footprint in z = 0, slopes rising in
//   +z) and carried into the frame by one rigid transform at the end. A roof given negative
//   angles slopes downward from its eaves: it is built upward and mirrored in z.
// - The footprint, the vectors and the arrows stay the caller's; the builder keeps copies.
// - With edge ids every face and edge of the body carries a roofFaceName / roofEdgeName under
//   the property key "ROOF_TOPONAME"; without them the body carries no name.
// - Failure: a null body; getError names the first defect (EnErrorCode). The error is never
//   reset, and a builder refused at construction (4, 5, 6) or by a slope arrow (24) does
//   nothing on later calls.
// - Two footprints bypass the skeleton: one whose edges are all vertical is a flat slab of the
//   thickness, and one whose outline is a single full circle a conical roof (its holes cut out
//   as openings). Their edge heights and slope arrows are ignored, and the input checks of the
//   general pipeline do not run on them; when the circle's roof cannot be built, the general
//   pipeline takes the footprint.
// - The builder cannot be copied: it owns its polygons, records, rings and skeleton engine.
//
// Members are defined by stage in src/roof/ (the file of each group is named beside it; the
// private header src/roof/roof_internal.h holds the shared tools and the offset shell).

#include <cstdint>
#include <vector>

#include "ormo/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBevel;
class CBrepBody;
class CCurve2d;
class CCurve3d;
class CCylinder;
class CEdge;
class CFace;
class CGeometry;
class CPolygon;
class CCoedge;
class CCoedgeEx;
class CLoop;
class CLoopEx;
class CSurface;
struct CSurfSurfInt;
class CVariant;
class GDbArchive;
class ssSkeleton;
struct tLine;

// The kind of a roof face.
enum RoofFaceType : std::int32_t {
  RoofFaceUnnamed = -1,
  RoofFaceSlope = 0,   // sloped top face
  RoofFaceBottom = 1,  // underside
  RoofFaceSide = 2,    // side wall
  RoofFaceEave = 3,    // eave end face (soffit)
  RoofFaceSupply = 4,  // supply face between the shells
};

// The kind of a roof edge (5 is not used).
enum RoofEdgeType : std::int32_t {
  RoofEdgeUnnamed = -1,
  RoofEdgeBoundary = 0,
  RoofEdgeShared = 1,
  RoofEdgeWall = 2,
  RoofEdgeOffsetJoin = 3,
  RoofEdgeGable = 4,
  RoofEdgeNegativeHeight = 6,
  RoofEdgeOffsetTrim = 7,
};

// The persistent name of a roof face (21 bytes stored).
class ORMO_API roofFaceName {
 public:
  roofFaceName() = default;
  roofFaceName(std::int32_t faceIndex_, RoofFaceType faceType_, std::int32_t edgeIndex_,
               std::int32_t edgeId_, bool subFlag_, std::int32_t subIndex_)
      : faceIndex(faceIndex_),
        faceType(faceType_),
        edgeIndex(edgeIndex_),
        edgeId(edgeId_),
        subFlag(subFlag_),
        subIndex(subIndex_) {}
  bool Serialize(GDbArchive& archive) const;
  bool Unserialize(GDbArchive& archive);
  bool operator==(const roofFaceName& o) const;
  bool operator!=(const roofFaceName& o) const { return !(*this == o); }

  std::int32_t faceIndex = -1;  // serial among the faces its step made
  RoofFaceType faceType = RoofFaceUnnamed;
  std::int32_t edgeIndex = -1;  // global footprint edge index
  std::int32_t edgeId = 0;      // the caller's id of that edge
  bool subFlag = false;         // stands for more than one footprint edge
  std::int32_t subIndex = 0;    // side walls: position of the shell edge
};

// The persistent name of a roof edge (62 bytes stored).
class ORMO_API roofEdgeName {
 public:
  roofEdgeName() = default;
  bool Serialize(GDbArchive& archive) const;
  bool Unserialize(GDbArchive& archive);
  bool operator==(const roofEdgeName& o) const;
  bool operator!=(const roofEdgeName& o) const { return !(*this == o); }

  std::int32_t edgeSerial = -1;  // index in its body when named
  std::int32_t edgeIndex = -1;   // global footprint edge index
  RoofEdgeType edgeType = RoofEdgeUnnamed;
  std::int32_t subIndex = 0;  // position among the open edges of a merged face
  std::int32_t position = 0;  // position in the outer loop of its gable face
  roofFaceName face1;         // name of the edge's face 0
  roofFaceName face2;         // name of the edge's face 1
};

// Names as property values and as properties of a face or edge (key "ROOF_TOPONAME"). A
// missing, short or foreign value reads as the default name.
ORMO_API CVariant RoofFaceNameToVariant(const roofFaceName& name);
ORMO_API CVariant RoofEdgeNameToVariant(const roofEdgeName& name);
ORMO_API bool VariantToRoofFaceName(const CVariant& value, roofFaceName& name);
ORMO_API bool VariantToRoofEdgeName(const CVariant& value, roofEdgeName& name);
ORMO_API void WriteRoofFaceName(CGeometry* entity, const roofFaceName& name);
ORMO_API void WriteRoofEdgeName(CGeometry* entity, const roofEdgeName& name);
ORMO_API roofFaceName ReadRoofFaceName(const CGeometry* entity);
ORMO_API roofEdgeName ReadRoofEdgeName(const CGeometry* entity);

class ORMO_API CRoofBuilder {
 public:
  // An arrow that sets the slope of one line edge and turns it (see initSlopeArrow).
  struct slopeArrow {
    std::int32_t edgeIndex = -1;  // global index of the footprint edge (a line)
    CVec2<double> point;          // a point on that edge
    CVec2<double> direction;      // uphill direction in the footprint plane
    double angle = 0;             // slope angle, radians in [0, pi/2]
  };

  // The value of getError.
  enum EnErrorCode : int {
    kNoError = 0,
    kCurveType = 2,        // a footprint curve is neither a line nor an arc
    kCollinearLines = 3,   // consecutive lines with the same direction
    kFootprint = 4,        // footprint null, not strictly valid or without edges
    kSlopeAngle = 5,       // mixed signs, or an angle outside [1e-12, pi/2 - 1e-12]
    kCountMismatch = 6,    // edge, angle, height (or id) counts differ
    kVerticalHeight = 7,   // a vertical edge has a height
    kThickness = 8,        // thickness below the distance tolerance
    kHeightForMode = 9,    // a negative height in mode 1/2, an arc height in mode 2
    kOffsetPolygon = 10,   // the height offset of the footprint failed
    kShell = 11,           // the skeleton gave no closed faces, or an invalid shell
    kZeroFasciaBody = 19,  // closing the zero-fascia body failed
    kBody = 21,            // building the body from the shell failed
    kArcEdges = 22,        // a vertical arc between bad neighbours; arc faces failed
    kShellTolerance = 23,  // the shell's tolerance is too large for its size
    kSlopeArrow = 24,      // an invalid slope arrow
    kFootprintNames = 25,  // some footprint edge has no face named after it
  };

  CRoofBuilder(CCoord3<double> frame, const CPolygon* footprint, std::vector<double> slopeAngles,
               std::vector<double> edgeHeights, double thickness, int eaveCutMode,
               double fasciaDepth, std::vector<int> edgeIds = {},
               std::vector<slopeArrow> slopeArrows = {});
  ~CRoofBuilder();
  CRoofBuilder(const CRoofBuilder&) = delete;
  CRoofBuilder& operator=(const CRoofBuilder&) = delete;

  // The roof body, owned by the caller, or null (see getError).
  CBrepBody* CreateRoof();
  EnErrorCode getError() const { return static_cast<EnErrorCode>(m_error); }
  // The stored names of an entity of a body this builder returned (defaults when unnamed).
  roofEdgeName getRoofEdgeTopoName(CEdge* edge) const;
  roofFaceName getRoofFaceTopoName(CFace* face) const;

 private:
  friend struct CRoofBuilderTestAccess;  // the tests' window on the stages

  // roof_builder.cpp: pipeline, special cases, placement, release
  CBrepBody* handleSpecialCases();
  void handleTransform(CBrepBody*& body);
  void releaseRun();
  CBrepBody* genPlanarRoof();
  CBrepBody* genSingleCircleRoof();
  // roof_flat_circle.cpp: the steps of the flat and single-circle roofs
  void nameFlatRoof(CBrepBody* body);
  bool addCircleUnderside(CBrepBody* body, int id);

  // roof_validation.cpp
  bool validAngles(std::vector<double>& angles);
  void calMinFascia();
  bool initSlopeArrow();
  bool checkValidation();
  bool checkFootprintCompleteness(CBrepBody*& body);

  // roof_rings.cpp
  bool createTPolygons();
  bool offsetPolygon();
  bool genTPolygons();
  bool addPolygons();
  bool extractSkeleton();

  // roof_shell.cpp
  CBrepBody* genShell();
  CSurface* genRawSlopeSurface(int i);
  CBrepBody* handleNegativeHeight(CBrepBody* shell);
  bool recordFace(CBrepBody* shell, const tLine* r, CFace*& face, CCoedgeEx*& c);
  void lowerFace(CBrepBody* shell, const tLine* r, CFace* F, CCoedgeEx* c);
  void addLoweringJoint(CBrepBody* shell, CFace* F, CSurface* S, CSurface* Sn, CCoedgeEx* c,
                        CCoedgeEx* neighbour, bool before);
  void heightStep(const tLine* ri, CFace* F, CCoedgeEx* c, const tLine* rj, CFace* Fn,
                  CCoedgeEx* cn);
  bool straightenLoweringJoint(CBrepBody* shell, CSurface* S, CSurface* Sn, CCoedgeEx* joint,
                               bool before);
  CBrepBody* genGable(CBrepBody* shell);

  // roof_cone.cpp: sloped arc edges as single cone faces
  // What the stitching did with one neighbouring face of the hole.
  enum EnConeEdgeState : std::int32_t {
    ConeEdgeUnvisited = -2,
    ConeEdgeMissed = 0,     // its enlarged surface does not meet the cone
    ConeEdgeTouched = 1,    // a contact without a usable curve
    ConeEdgeStitched = 2,   // trimmed to its curve on the cone
    ConeEdgeStrayLine = 3,  // the branch was a stray straight line
    ConeEdgeDropped = 4,    // its cone curve was removed as a sliver
  };
  // One neighbouring face of the hole left by an arc's chord faces and its run of free coedges
  // in the hole's walking order (against the face's loop direction).
  struct coneEdge {
    CFace* face = nullptr;
    std::vector<CCoedgeEx*> coedges;
    CCurve3d* intCurve = nullptr;  // owned; released when the replacement ends
    std::int32_t state = ConeEdgeUnvisited;
    CCoedgeEx* prevCoedge = nullptr;
    CCoedgeEx* nextCoedge = nullptr;
    CCoedge* coneCoedge = nullptr;
  };
  bool handleArcs(CBrepBody*& shell);
  bool replaceWithCone(CBrepBody*& shell, tLine* arc);
  void eraseChordFaces(CBrepBody* shell, const tLine* arc);
  bool traceConeHole(CBrepBody* shell, const tLine* arc, std::vector<CEdge*>& chain);
  std::vector<coneEdge> groupConeRuns(const std::vector<CEdge*>& chain);
  bool stitchCone(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs);
  bool stitchConvexCone(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs);
  bool stitchConcaveCone(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs);
  CFace* genConeFace(CBrepBody*& shell, tLine* arc);
  CBevel* genConeSurf(CBrepBody*& shell, tLine* arc);
  bool calGeneratrixPoint(CBrepBody*& shell, const CCurve2d* arc, CVec3<double>& point);
  bool shellUniteCone(CBrepBody*& shell, CFace*& cone, tLine* arc);
  void uniteConeCoedge(CBrepBody* shell, CFace* cone, CCoedgeEx* coedge, CCurve3d* image);
  void uniteApexCoedge(CBrepBody* shell, CFace* cone, CCoedgeEx* coedge, const CCurve3d* image);
  // Stitching steps.
  bool beginConeLoop(CBrepBody*& shell, tLine* arc, CFace*& face, CLoopEx*& loop);
  static CCoedgeEx* pickRunCoedge(const coneEdge& run);
  static void forgetCoedge(std::vector<coneEdge>& runs, const CCoedgeEx* coedge);
  static CSurface* enlargeNeighbourSurface(const CFace* face);
  bool stitchConeFace(CBrepBody*& shell, tLine* arc, std::vector<coneEdge>& runs, bool convex);
  bool stitchConeRecord(CBrepBody* shell, CFace* cone, CLoopEx* loop, std::vector<coneEdge>& runs,
                        int i, bool convex);
  void removeRunCoedge(CBrepBody* shell, std::vector<coneEdge>& runs, CCoedgeEx* kept);
  bool pickIntersectionBranch(const coneEdge& run, const CSurfSurfInt* result, bool convex,
                              std::vector<CCurve2d*>& onFace, std::vector<CCurve2d*>& onCone,
                              std::vector<CCurve3d*>& curves);
  static bool isStrayLine(const CCurve3d* c3, const std::vector<coneEdge>& runs);
  static void orientConeCurve(CCurve2d* c, int i, const CLoopEx* loop,
                              const std::vector<coneEdge>& runs);
  bool joinOnCone(CCoedgeEx* a, CCoedgeEx* b, bool flag, CFace* cone);
  void joinKeptCoedge(CBrepBody* shell, CFace* cone, CLoopEx* loop, std::vector<coneEdge>& runs,
                      int i, CCoedgeEx* kept);
  void bridgeAcross(CBrepBody* shell, CFace* cone, CLoopEx* loop, std::vector<coneEdge>& runs,
                    int i, CCoedgeEx* pp);

  // roof_cone_loop.cpp: the cone loop put in order, closed and installed
  void stitchConvexCone_correctCone(CFace*& coneFace, std::vector<coneEdge>& runs);
  void stitchConcaveCone_correctCone(CFace*& coneFace, CLoopEx*& coneLoop,
                                     std::vector<coneEdge>& runs);
  void orderConeLoop(CLoopEx* loop, std::vector<coneEdge>& runs);
  void reconnectConeLoop(CLoopEx* loop, int from);
  static bool conePointOnFace(const CFace* cone, const CCurve2d* c, double t, const CFace* F);
  void joinConcavePair(const CFace* cone, CCoedge* p, CCoedge* c, const CFace* guide,
                       bool onSecond);
  void joinConcaveConeLoop(const CFace* cone, CLoopEx* loop, const std::vector<coneEdge>& runs);
  bool closeConeLoop(CFace* cone, CLoopEx* loop, const std::vector<coneEdge>& runs);
  void trimConeLoop(CLoopEx* loop);

  // roof_cone_shell.cpp: the shell mended around the stitched cone
  void stitchConvexCone_correctShell(CBrepBody*& body, std::vector<coneEdge>& runs);
  void stitchConcaveCone_correctShell(CBrepBody*& body, std::vector<coneEdge>& runs);
  void correctConeShell(CBrepBody* body, std::vector<coneEdge>& runs);
  bool closeDroppedFace(CBrepBody* body, coneEdge& run);
  bool joinAcrossMissedFace(CBrepBody* body, coneEdge& run);
  void joinEndFaces(CBrepBody* body, std::vector<coneEdge>& runs);
  bool joinEndCoedge(CCoedgeEx* c, bool predecessorTwin);
  bool meetBesideCone(const CBrepBody* body, const CFace* A, const CFace* B, const CEdge* eA,
                      const CEdge* eB);
  void trimAtCrossing(CCurve2d* twin, CCurve2d* k, bool kEnds);

  // roof_coedges.cpp
  bool connectCoes(CCoedge* a, CCoedge* b, bool flag);
  bool connectCoesWithoutExt(CCoedge* a, CCoedge* b);
  bool connectCoesMinT(CCoedge* a, CCoedge* b);
  bool connectCoesByFixedCoe(CCoedge* a, CCoedge* b, bool fixFirst);
  bool connectLoop(CLoop* loop);

  // roof_updates.cpp
  void updateEdgeCurve(CCoedgeEx*& coedge);
  void updateCoedgeByEdge(CCoedgeEx*& coedge);
  void updateCoedgeByFaceInt(CBrepBody*& body, CCoedgeEx* c1, CCoedgeEx* c2);
  void updateLoopCurve(CLoopEx* loop);
  bool connectLoopEx(CLoopEx* loop);
  void extendFaceSurface(CFace*& face);

  // roof_face_int.cpp: coedges of curved faces joined along their surfaces' intersection
  bool connectCoesByFaceInt(CCoedgeEx* a, CCoedgeEx* b, bool flag, CFace* face);

  // roof_names.cpp
  void fillEdgeTopoNaming(CBrepBody*& body);
  void handleMergeNaming(CBrepBody*& body);
  void matchFaceEdgeNames(CBrepBody*& source, CBrepBody*& target);
  void topoNamingEaveFaces(CBrepBody*& body);

  // roof_body.cpp
  CBrepBody* genBody(CBrepBody*& shell);
  bool genEaveFacesPlumb(CBrepBody*& body);
  bool genEaveFacesSquare(CBrepBody*& body);
  bool genEaveFaces(CBrepBody*& body, bool square);
  bool handleArcGable(CBrepBody*& body);
  bool handleConcaveArcGable(CBrepBody*& body, tLine* arc);
  bool handleConvexArcGable(CBrepBody*& body, tLine* arc);
  bool retrimAgainstCylinder(CEdge* edge, CCylinder* cylinder, double reach);
  bool handlePositiveHeight(CBrepBody*& body);
  bool handleGableLoops(CBrepBody*& body);
  int gableLoopEdgeOf(CBrepBody* body, CFace* face, int loop);
  void nameGableLoopCut(CBrepBody* body, int loop);
  bool genSupplyFacePlumb(CBrepBody*& body);
  bool genSupplyFaceSquare(CBrepBody*& body);

  // roof_loops.cpp
  bool getOrderredOuterLoop(CBrepBody* body, std::vector<std::vector<CCoedgeEx*>>& loops);
  bool getBothOrderLoop(CBrepBody*& top, CBrepBody*& offset,
                        std::vector<std::vector<CCoedgeEx*>>& topLoops,
                        std::vector<std::vector<CCoedgeEx*>>& offsetLoops);
  void alignOffsetLoops(CBrepBody* top, CBrepBody* offset,
                        std::vector<std::vector<CCoedgeEx*>>& topLoops,
                        std::vector<std::vector<CCoedgeEx*>>& offsetLoops);
  CEdge* getEdgeByPostions(CBrepBody* body, CVec3<double> a, CVec3<double> b, bool& sameDir);
  void cutZeroFasica(CBrepBody*& body);
  CBrepBody* genZeroFasciaBody(CBrepBody*& top, CBrepBody*& offset);
  bool addEaveWallsZeroFascia(CBrepBody*& top, CBrepBody*& offset,
                              std::vector<std::vector<CCoedgeEx*>>& topLoops,
                              std::vector<std::vector<CCoedgeEx*>>& offsetLoops);
  void addEaveWallSide(CBrepBody* merged, CSurface* surface, CLoopEx* loop, const CVec3<double>& p,
                       const CVec3<double>& q);
  void joinZeroFascia(CBrepBody* body, CCoedgeEx* a, CCoedgeEx* b, bool previous);
  void handleMirror(CBrepBody*& body);

  // roof_walls.cpp
  bool genSideWallsPlumb(CBrepBody*& top, CBrepBody*& offset);
  bool genSideWallsSquare(CBrepBody*& top, CBrepBody*& offset);
  bool addSideWall(CBrepBody* merged, CBrepBody* offset, CCoedgeEx* t,
                   const std::vector<CCoedgeEx*>& offsetLoop, int& position);

  double m_eps = 0;       // distance tolerance (g_DistEpsilon at construction)
  double m_looseEps = 0;  // ten times m_eps
  double m_thickness = 0;
  double m_fasciaDepth = 0;
  double m_minFascia = 0;             // min over sloped edges of cos(angle)·min(t, fascia)
  double m_maxFascia = 0;             // max of the same (starts at DBL_MIN)
  double m_maxVerticalThickness = 0;  // max over sloped edges of t / cos(angle)
  double m_minVerticalThickness = 0;  // min of the same
  double m_minEdgeLength = 0;         // shortest footprint curve
  bool m_hasEdgeHeights = false;
  bool m_negativeRoof = false;
  int m_eaveCutMode = 0;  // 0 plumb, 1 plumb with fascia, 2 square
  int m_error = 0;
  std::vector<tLine*> m_edges;  // one record per footprint edge, global order; owned
  std::vector<int> m_edgeIds;
  CCoord3<double> m_frame;
  std::vector<int> m_gableLoops;
  std::vector<slopeArrow> m_slopeArrows;
  std::vector<std::vector<tLine*>*> m_rings;  // skeleton rings, ring 0 from loop 0; owned
  CPolygon* m_footprint = nullptr;
  CPolygon* m_workPolygon = nullptr;
  CPolygon* m_offsetPolygon = nullptr;
  ssSkeleton* m_skeleton = nullptr;
};

}  // namespace ormo
