#pragma once

// GAttachmentBuilder: carries one planar face of a solid (the attach face) along a direction
// until it reaches an open target shell, cuts the solid there and reports, face by face and
// edge by edge, where the result came from.
//
// The host makes one builder per request with the solid, the index of the attach face, the
// target shell and the attach direction, calls CreateAttachment once and reads the code it
// returns. Lengths in mm.
//
// - The solid and the target shell stay the caller's; the builder never changes them.
// - On success (code 0) *result receives a new body owned by the caller, and a
//   CTopolTrackAttachment record (ormo/kernel/track.h) is added to the caller's track when one
//   is given: per result face and edge its source (the solid, the target shell, or made by the
//   attachment) and its index there.
// - A failed input check leaves *result and the track untouched and returns the code of the
//   first check that failed; only one code is ever reported. A process that ends without a
//   usable body returns 51 and adds no record (the target-covers-face case writes a null to
//   *result). A null result pointer gives 51 once the inputs have passed.
// - The attach direction is used as given, never normalised: the outward test (code 40)
//   compares the outward normal · direction with 0.1, so a longer direction passes sooner.
// - Everything the run creates (the extended solid, the aided plane, the projected target
//   boundary, the chains and the intermediate tracks) belongs to the builder and is released
//   by its destructor. A builder serves one CreateAttachment.
//
// Members are defined by stage in src/attach/ (the file of each group is named beside it; the
// private header src/attach/attach_internal.h holds the model and the file map).

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "ormo/export.h"
#include "ormo/kernel/value_types.h"

namespace ormo {

class CBody;
class CBrepBody;
class CCoedge;
class CCoedgeEx;
class CCoedgeList;
class CCurvCurvIntersector;
class CCurve2d;
class CCurve3d;
class CEdge;
class CFace;
class CPlane;
class CPolygon;
class CSurface;
class CTopolTrack;
class CTopolTrackAttachment;

// The result of CreateAttachment.
enum EnAttachmentErrorCode : int {
  kAttachSuccess = 0,
  kAttachNullSolid = 10,               // the solid is null
  kAttachInvalidSolid = 11,            // the solid fails IsValid(0x101F)
  kAttachSolidNotBrep = 12,            // the solid is not a boundary representation (type 1308)
  kAttachFaceIndexOutOfRange = 20,     // the attach face index is negative or not below the count
  kAttachFaceNotPlane = 21,            // the attach face's surface is not a plane
  kAttachNeighbourUnsupported = 22,    // a face across an attach face edge is missing, has no
                                       // surface, or is neither a plane nor a cylinder on an arc
  kAttachTargetEmpty = 30,             // the target shell is null or has no faces
  kAttachTargetFaceInvalid = 31,       // a target face fails IsValid(0x101F)
  kAttachTargetBoundaryUnusable = 32,  // the target is closed, or its projected boundary is
                                       // missing, degenerate or invalid
  kAttachDirectionNotOutward = 40,     // outward normal · attach direction < 0.1
  kAttachNotPossible = 50,             // no usable overlap, or a side face closes off before the
                                       // aided plane away from the target
  kAttachProcessFailed = 51,           // the target lies wholly behind the attach face, or a
                                       // process ended without a body
  kAttachUnclassified = -1,            // the overlap could not be classified
};

// How the attach face and the target's projected boundary overlap along the attach direction.
enum EnCoverMode : int {
  kCoverNone = 0,                // no usable overlap (code 50)
  kCoverTargetCoversAttach = 1,  // the target covers the attach face
  kCoverAttachCoversTarget = 2,  // the attach face covers the target's projected boundary
  kCoverPartial = 3,             // partial cover
  kCoverPartialSeparated = 4,    // partial cover decided early: apart from the target, with chains
  kCoverUnclassified = -1,       // the polygon classification failed
};

// The intermediate tracks of one run, from which the attachment record is written. Owned
// tracks are deleted by GAttachmentBuilder::TopotrackInputsClear.
struct TopotrackInputs {
  CTopolTrack* mergeFaceTrack = nullptr;                // not owned: the process's merge
  CTopolTrack* mergeEdgeTrack = nullptr;                // tracks, while it runs
  std::vector<CTopolTrack*> uniteTracks;                // owned, in union order
  std::vector<CTopolTrack*> outsideUniteTracks;         // owned
  std::vector<CTopolTrack*> additionalBodyTracks;       // owned
  std::vector<CTopolTrack*> subtractTracks;             // owned, every cut by the target
  std::vector<CTopolTrack*> insideSplitTracks;          // not owned
  std::vector<CTopolTrack*> outsideSplitTracks;         // not owned
  std::vector<CTopolTrack*> extrudeTracks;              // owned
  std::map<CTopolTrack*, CTopolTrack*> fatherTracks;    // split track -> father; keys owned
  std::map<CTopolTrack*, int> shellIndexOfTrack;        // split track -> curtain index
  std::vector<std::map<int, CEdge*>> sideFaceEdgeMaps;  // face -> target boundary edge
};

class ORMO_API GAttachmentBuilder {
 public:
  // Stores the four values and collects the target shell's faces; validates nothing.
  GAttachmentBuilder(const CBrepBody* solid, int attachFaceIndex, const CBrepBody* targetShell,
                     CVec3<double> attachDir);
  // Releases what the run created; never the solid, the target or a result handed out.
  ~GAttachmentBuilder();
  // The builder owns bodies, planes, polygons, chains and tracks: it is never copied.
  GAttachmentBuilder(const GAttachmentBuilder&) = delete;
  GAttachmentBuilder& operator=(const GAttachmentBuilder&) = delete;

  // The whole run (attach_run.cpp); track may be null (no record is then added).
  EnAttachmentErrorCode CreateAttachment(CBrepBody** result, CTopolTrack* track);
  void SetAttachDir(CVec3<double> attachDir);
  // The target shell's boundary edge loops in walk order, filled by the run.
  const std::vector<std::vector<CEdge*>>& GetTargetBoundaryEdges() const;

 private:
  friend struct GAttachmentBuilderTestAccess;

  // Input checks and the run (attach_run.cpp). Each check returns false after setting
  // m_errorCode.
  bool CheckOriBody();
  bool CheckAttachFace();
  bool CheckAttachTwinFaceType();
  bool CheckTargetFaces();
  bool CheckAttachDir();
  bool CheckInitialStatus();
  // The five checks of CreateAttachment in the same order after clearing m_errorCode; nothing
  // calls it.
  bool CheckInputData();
  void CheckInitialIntersect();
  bool PartCoverProcessExtend(CBrepBody** result, CTopolTrack* track);

  // Target shell boundary loops and projections (target_boundary.cpp). Polygons returned are
  // new and the caller's.
  bool CalcBoundaryEdgesOfTargetShell();
  bool GetShellBoundaryEdges(const CBrepBody* shell, std::vector<std::vector<CEdge*>>& loops,
                             std::vector<std::vector<bool>>& reversed);
  CEdge* GetFirstBoundaryEdge(const CBrepBody* shell,
                              const std::vector<std::vector<CEdge*>>& loops);
  CEdge* GetNextBoundaryEdge(CEdge* edge, const CBrepBody* shell, bool atEnd);
  bool FindAdjacentEdges_EndVtx(CEdge* edge, std::vector<int>& edgeIds);
  bool FindAdjacentEdges_StartVtx(CEdge* edge, std::vector<int>& edgeIds);
  CPolygon* CreatTargetShellOrientProjectBoundary(const CPlane* plane, CVec3<double> dir,
                                                  bool record);
  CPolygon* CreatTargetShellProjectBoundary(const CPlane* plane);
  CPolygon* CreatProjectPolygon(const CFace* face, const CPlane* plane);

  // Cover-mode classification (cover_mode.cpp; the test of the extended solid against the
  // target in cover_extend.cpp).
  EnCoverMode CalcCoverMode();
  double CalcExtrudeLen(CBox3<double>& box);
  CPlane* CreatAidedPlane(CBox3<double>& box);
  CPlane* CreatAidedPlane_Extrudable(CBox3<double>& box);
  bool CanSuccessAttach();
  EnCoverMode GetTargetAttachPrjPolygonPosition(const CPolygon* target, const CPolygon* attach);
  EnCoverMode GetTargetAttachmentBoundaryPositionExtrud(CVec3<double>& dir);
  EnCoverMode GetTargetAttachmentBoundaryPositionExtend();
  // Curves appended to the lists are new and the caller's.
  bool CanTargetFacesCoverExtendSideFace(const CFace* sideFace, std::vector<CCurve3d*>& curves3d,
                                         std::unordered_map<CCurve2d*, CFace*>& targetCurveFaces,
                                         std::vector<CCurve2d*>& openTargetCurves);
  bool GetFaceFaceIntCurve(const CFace* face1, const CFace* face2, std::vector<CCurve3d*>& curves3d,
                           std::vector<CCurve2d*>& curves1, std::vector<CCurve2d*>& curves2);
  bool ConnectCurves(std::vector<CCurve2d*>& curves, std::vector<CCoedgeList*>& chains);

  // Extending the solid through its attach face: the extrusion case in extrude_body.cpp, the
  // aided-plane extension in extend_body.cpp and its curve trimming in extend_curves.cpp.
  // Bodies returned are new and the caller's; curves are edited in place.
  CBrepBody* ExtendBody(const CBrepBody* body, const CFace* face);
  CBrepBody* CreatExtrudNewBody(const CBrepBody* body, const CFace* face, CVec3<double> dir,
                                double len);
  CBrepBody* CreatExtendNewBody(const CBrepBody* body, CPlane* aidedPlane, int faceIndex,
                                double extrudeLen, bool& retry);
  bool GetCotwinfaceCoedges(CCoedge* coedge, std::vector<bool>& done, std::vector<CCoedge*>& run);
  // visit(side face, run, loop index) for every run of the face, loop by loop in loop order;
  // false at the first visit that gives false.
  bool ForEachRun(const CFace* face,
                  const std::function<bool(CFace*, std::vector<CCoedge*>&, int)>& visit);
  bool ExtendFace(CFace* sideFace, std::vector<CCoedge*> run, CFace* attachFace, int loopIndex,
                  double extrudeLen, std::set<int>& edgeSet, bool& retry);
  bool ExtrudeFace(CFace* sideFace, std::vector<CCoedge*>& run, CVec3<double> dir, double len,
                   std::set<int>& edgeSet);
  void ExtendFaceSurface(CFace* face);
  bool CutCurve2dByCuttingCurves(CCurve2d** curve, CCoedge* before, CCoedge* after, bool& retry);
  bool IsPrevNextCurveIntersect(CCurvCurvIntersector& intersector, const CCurve2d* before,
                                const CCurve2d* after, CVec2<double>& point);
  bool UpdateCurveOnAidedSurface(const CSurface* sideSurface, const CCurve2d* sideCurve,
                                 const CSurface* aidedSurface, CCurve2d** aidedCurve,
                                 CCurve3d** curve3d);
  bool CutCurve2dByPoints(CCurve2d** curve, CVec2<double> p, CVec2<double> q);
  bool CutCurve3dByPoints(CCurve3d** curve, CVec3<double> p, CVec3<double> q);
  bool UpdateEdgeCurve(CEdge* edge, CCurve3d* curve3d, CFace* sideFace, CCoedge* before,
                       CCoedge* after, std::set<int>& edgeSet);
  bool UpdateEdgeCurveExtrude(CFace* sideFace, CCoedge* first, CCoedge* second,
                              std::set<int>& edgeSet, double len);
  bool IsLine(const CCurve2d* curve, CVec2<double>& dir);
  CFace* GetTwinFace(CCoedge* coedge, CCoedgeEx** twin);
  bool GetIntT(CCurvCurvIntersector& intersector, const CCurve2d* curve, const CCurve2d* other,
               double& t, double& s, bool largest);
  bool UpdateSideFaceCoedge(CCoedge* before, CCoedge* target, CCoedge* after, CCurve2d** curve,
                            bool& retry);

  // Geometry processes: the cut by the target and cover mode 1 in cover_processes.cpp, the
  // prism of cover mode 2 in prism_process.cpp, the unions and the part in front of the attach
  // face in attach_unions.cpp; those of the partial covers in partial_cover.cpp. Bodies
  // returned are new and the caller's.
  bool TargetCoverAttachProcess(CBrepBody** result, CTopolTrack* track);
  bool AttachCoverTargetProcess(CBrepBody** result, CTopolTrack* track);
  bool InitialIntersectPartCoverProcess(CBrepBody** result, CTopolTrack* track);
  bool InitialSeparatedPartCoverProcess(CBrepBody** result, CTopolTrack* track);
  // The stages the two partial covers share, up to the cut pieces under the target (the split,
  // the extension of the inside pieces or, failing that, of the whole solid split again, and
  // the cut by the target); false when the process ends there. The lists are the caller's.
  bool PartCoverCutPieces(std::vector<CBrepBody*>& inside, std::vector<CBrepBody*>& outside,
                          std::vector<CBrepBody*>& cut);
  // The fall-back of the partial covers: the whole solid extended and split again; the
  // tracks of the first split's outside pieces are kept. false when it fails (code set).
  bool SplitExtendedSolid(std::vector<CBrepBody*>& inside);
  // The end of cover modes 2 to 4: the union's coplanar faces and collinear edges merged, its
  // record, its hand-over to the caller; the union is taken over. false (code 51, *result
  // untouched) for a body that is no result.
  using RecordBuilder = void (GAttachmentBuilder::*)(int, int, CTopolTrack*);
  bool FinishMergedUnion(CBrepBody* united, CBrepBody** result, CTopolTrack* track,
                         RecordBuilder buildRecord);
  bool SubtInsideBodysByTarget(std::vector<CBrepBody*>& bodies, std::vector<CBrepBody*>& results);
  bool ExtendInsideBodys(std::vector<CBrepBody*>& pieces, std::vector<CBrepBody*>& extended);
  int GetNewAttachFace(const CBrepBody* piece,
                       const std::map<CTopolTrack*, CTopolTrack*>& fatherTracks,
                       CTopolTrack* pieceTrack);
  // A new body: the union of the pieces in list order (a copy of a single one); null for none.
  CBrepBody* UniteOutsideBodys(std::vector<CBrepBody*>& pieces);
  CBrepBody* SubtractByTarget(const CBrepBody* body, CTopolTrack** subtractTrack);
  bool CheckTargetShellDir();
  CBrepBody* CreatTargetExtrudeBodyOnAttachFace(
      std::vector<CTopolTrack*>& extrudeTracks,
      std::vector<std::map<int, CEdge*>>& sideFaceEdgeMaps);
  CBrepBody* ConvertExtrudeToBrepBody(const CBody* extrusion,
                                      std::vector<CTopolTrack*>& extrudeTracks,
                                      std::vector<std::map<int, CEdge*>>& sideFaceEdgeMaps);
  // A one-face shell on the attach face's plane, facing out of the solid; with a box to cover,
  // kept to the box's footprint (10 mm beyond it) within the plane's range.
  CBrepBody* CreateAttachFaceShell(const CBox3<double>& cover = CBox3<double>());
  // parts gets, per non-null piece, its part in front of the attach face (null where none).
  bool GenAttachmentPartAboveAttachFace(std::vector<CBrepBody*>& pieces,
                                        std::vector<CBrepBody*>& parts);
  // Takes base over (it is released); the parts stay the caller's.
  CBrepBody* UniteOutsideBodyAndRealAttachs(CBrepBody* base, std::vector<CBrepBody*>& parts);

  // Splitting by the target shell (shell_split.cpp): curtain shells raised on the chains along
  // the attach direction cut the body into inside pieces (under the target) and outside pieces,
  // every piece with its split track. Lists and maps are filled, the bodies in them owned by
  // the lists' holder.
  bool SplitByTargetShell(const CBrepBody* body, std::vector<CBrepBody*>& inside,
                          std::vector<CBrepBody*>& outside);
  // One curtain per chain, null where none cuts the body.
  std::vector<CBrepBody*> CreateSplitShell(const CBrepBody* body, double endExtension,
                                           std::vector<std::map<int, CEdge*>>& sideFaceEdgeMaps);
  CBrepBody* GenSplitShell(const CBrepBody* body, const CCoedgeList* chain, double endExtension);
  using BodyTrackMap = std::map<CBrepBody*, CTopolTrack*>;
  using FatherTrackMap = std::map<CTopolTrack*, CTopolTrack*>;
  bool SubtractByShell(CBrepBody* body, const CBrepBody* shell, int shellIndex,
                       std::vector<CBrepBody*>& outside, std::vector<CBrepBody*>& inside,
                       BodyTrackMap& bodyTracks, FatherTrackMap& fatherTracks,
                       std::map<CTopolTrack*, int>& shellIndexOfTrack);
  bool SplitBodyByShell(CBrepBody* piece, const CBrepBody* shell, int shellIndex, int position,
                        bool fromOutside, std::vector<CBrepBody*>& outside,
                        std::vector<CBrepBody*>& inside, BodyTrackMap& bodyTracks,
                        FatherTrackMap& fatherTracks,
                        std::map<CTopolTrack*, int>& shellIndexOfTrack);
  // One new track per piece, cut from the track of the body the pieces were decomposed from.
  bool DecomposeTopoTrack(const CTopolTrack* track, const std::vector<CBrepBody*>& pieces,
                          std::vector<CTopolTrack*>& pieceTracks);
  void UpdateOutsideBodys(CBrepBody* outer, std::vector<CBrepBody*>& outside,
                          FatherTrackMap& fatherTracks, CTopolTrack* outerTrack,
                          CTopolTrack* father, int position, bool fromOutside);
  void UpdateInsideBodys(CBrepBody* inner, std::vector<CBrepBody*>& inside,
                         FatherTrackMap& fatherTracks, const std::vector<CBrepBody*>& pieces,
                         const std::vector<CTopolTrack*>& pieceTracks, CTopolTrack* innerTrack,
                         CTopolTrack* father, int position, bool fromOutside);
  // The split track a body of the split came from (null for the clone of the solid); false
  // for a body that took no part.
  bool FindFatherTopoTrack(BodyTrackMap& bodyTracks, CBrepBody* body, CTopolTrack*& track);

  // Tracking (attach_tracking.cpp; the partial covers' records in partial_tracking.cpp). The
  // per-candidate rules return true when the source is settled; the walks return the id in the
  // body where they stopped.
  void BuildTargetCoverAttachTopolTrack(CTopolTrack* track);
  void BuildAttachCoverTargetTopolTrack(int faceCount, int edgeCount, CTopolTrack* track);
  using SourceRule = bool (GAttachmentBuilder::*)(int, int, CTopolTrackAttachment*);
  // The record of cover modes 2 to 4: every final face and edge through the merges, candidate
  // by candidate, with the mode's rules. Null (nothing added) when a precondition fails.
  CTopolTrackAttachment* RecordMergedSources(int faceCount, int edgeCount, CTopolTrack* track,
                                             SourceRule faceRule, SourceRule edgeRule);
  bool GetFaceSource_AttachCoverTarget(int resultIndex, int candidate,
                                       CTopolTrackAttachment* record);
  bool GetEdgeSource_AttachCoverTarget(int resultIndex, int candidate,
                                       CTopolTrackAttachment* record);
  bool FaceFromAdditionalBody(int resultIndex, int id, int step, CTopolTrackAttachment* record);
  bool EdgeFromAdditionalBody(int resultIndex, int id, int step, CTopolTrackAttachment* record);
  bool FaceFromInsideBodysProcess(int resultIndex, int id, int step, CTopolTrackAttachment* record);
  bool EdgeFromInsideBodysProcess(int resultIndex, int id, int step, CTopolTrackAttachment* record);
  int GetOriFaceId_Unite(int id, const std::vector<CTopolTrack*>& tracks, int& operand, int& step);
  int GetOriEdgeId_Unite(int id, const std::vector<CTopolTrack*>& tracks, int& operand, int& step);
  // The target-shell index of the boundary edge that prism face faceId was raised from; -1.
  int GetSourceEdgeInfoOfExtrudeSideFace(int faceId);
  void BuildInitialIntersectAttachmentTopolTrack(int faceCount, int edgeCount, CTopolTrack* track);
  void BuildInitialSeparatedAttachmentTopolTrack(int faceCount, int edgeCount, CTopolTrack* track);
  bool GetFaceSource_InitialIntersect(int resultIndex, int candidate,
                                      CTopolTrackAttachment* record);
  bool GetEdgeSource_InitialIntersect(int resultIndex, int candidate,
                                      CTopolTrackAttachment* record);
  bool GetFaceSource_InitialSeparated(int resultIndex, int candidate,
                                      CTopolTrackAttachment* record);
  bool GetEdgeSource_InitialSeparated(int resultIndex, int candidate,
                                      CTopolTrackAttachment* record);
  bool FaceFromOutsideBodysProcess(int resultIndex, int id, CTopolTrackAttachment* record);
  bool EdgeFromOutsideBodysProcess(int resultIndex, int id, CTopolTrackAttachment* record);
  bool OutsideBodyAfterShellSplitProcess(int resultIndex, int pieceIndex, int id,
                                         CTopolTrackAttachment* record);
  bool OutsideBodyAfterShellSplitProcess_Edge(int resultIndex, int pieceIndex, int id,
                                              CTopolTrackAttachment* record);
  // Face or edge id of a piece with this split track, walked up its splits and recorded: a
  // face or edge of the solid (true), a curtain face or a new edge (false); a face whose walk
  // finds no entry is left as it was.
  bool RecordSplitFace(int resultIndex, CTopolTrack* split, int id, CTopolTrackAttachment* record);
  bool RecordSplitEdge(int resultIndex, CTopolTrack* split, int id, CTopolTrackAttachment* record);
  // The walk up the split tracks of a piece to the body SplitByTargetShell cloned; track ends
  // as the track where the walk stopped (operand 0: the curtain of that track).
  int GetOriFaceId_ShellSplit(int id, CTopolTrack*& track, int& operand);
  int GetOriEdgeId_ShellSplit(int id, CTopolTrack*& track, int& operand);
  int SplitWalk(int id, CTopolTrack*& track, int& operand, bool edges);
  // The target-shell index of the boundary edge under the chain coedge a curtain face stands
  // on; -1 when a lookup fails.
  int GetSourceEdgeInfoOfSideFace(CTopolTrack* track, int faceId, int operand, int& edgeIndex);
  // One step of a split track (the source index; operand out) and of a cut by the target (the
  // operand; source out).
  int GetFaceIdBeforAttachSplit(const CTopolTrack* track, int id, int& operand);
  int GetEdgeIdBeforAttachSplit(const CTopolTrack* track, int id, int& operand);
  int GetOriTargetEdgesOrFaceId_Subt(const CTopolTrack* track, int id, int& source);
  int GetOriTargetOrAttachEdgeId_Subt(const CTopolTrack* track, int id, int& source);

  // The builder object (attach_builder.cpp).
  void TopotrackInputsClear();

  const CBrepBody* m_oriBody;                          // the solid; not owned
  const CBrepBody* m_targetShell;                      // not owned
  int m_attachFaceIndex;                               // in the solid
  CFace* m_attachFace = nullptr;                       // set by CheckAttachFace; not owned
  std::vector<CFace*> m_targetFaces;                   // the target's faces in index order
  CVec3<double> m_attachDir;                           // as given, never normalised
  int m_errorCode = kAttachSuccess;                    // an EnAttachmentErrorCode
  bool m_isExtrudable = false;                         // the walls share one direction
  bool m_isInitialIntersect = false;                   // already meets a target face
  bool m_canSuccessAttach = false;                     // CanSuccessAttach found a chain
  CVec3<double> m_extrudeDir{0, 0, 0};                 // the walls' common direction
  double m_extrudeLen = 0;                             // mm, from CalcExtrudeLen
  CBrepBody* m_extendBody = nullptr;                   // owned: the extended or extruded solid
  CPlane* m_aidedPlane = nullptr;                      // owned
  CPolygon* m_targetProjectBoundary = nullptr;         // owned, in the attach plane's frame
  std::map<CCoedge*, CEdge*> m_prjCoedgeToTargetEdge;  // projected coedge -> target edge
  std::vector<std::vector<CEdge*>> m_targetBoundaryEdges;
  std::vector<std::vector<bool>> m_targetBoundaryEdgeReversed;  // edge runs against its loop
  std::vector<CCoedgeList*> m_boundaryChains;                   // owned
  std::map<CCoedge*, CEdge*> m_chainCoedgeToTargetEdge;         // chain coedge -> target edge
  TopotrackInputs m_topotrackInputs;
  int m_extendAttempts = 0;  // CreatExtendNewBody calls made by the last ExtendBody
};

}  // namespace ormo
